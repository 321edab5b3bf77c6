# Compiles a CHM project with chmcmd, guarding against its two silent failures.
#   cmake -DCHMCMD=... -DPROJECT_FILE=dir/decoder.hhp -DOUTPUT=path/decoder.chm -P BuildChm.cmake
# chmcmd crashes on a [FILES] entry that does not exist and leaves a 0-byte file behind, so
# every entry is checked first, and an empty result fails the build instead of being installed.

foreach(var CHMCMD PROJECT_FILE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildChm.cmake: ${var} is not set")
  endif()
endforeach()

get_filename_component(project_dir "${PROJECT_FILE}" DIRECTORY)
file(STRINGS "${PROJECT_FILE}" project_lines)

set(section "")
set(compiled_file "")
set(default_topic "")
foreach(line IN LISTS project_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^;")
    continue()
  endif()
  if(line MATCHES "^\\[(.*)\\]$")
    set(section "${CMAKE_MATCH_1}")
  elseif(section STREQUAL "OPTIONS" AND line MATCHES "^Compiled file=(.*)$")
    set(compiled_file "${CMAKE_MATCH_1}")
  elseif(section STREQUAL "OPTIONS" AND line MATCHES "^Default topic=(.*)$")
    set(default_topic "${CMAKE_MATCH_1}")
  elseif(section STREQUAL "FILES")
    if(NOT EXISTS "${project_dir}/${line}")
      message(FATAL_ERROR "${PROJECT_FILE}: [FILES] entry '${line}' does not exist")
    endif()
  endif()
endforeach()

if(compiled_file STREQUAL "")
  message(FATAL_ERROR "${PROJECT_FILE}: no 'Compiled file=' in [OPTIONS]")
endif()
if(default_topic STREQUAL "" OR NOT EXISTS "${project_dir}/${default_topic}")
  message(FATAL_ERROR "${PROJECT_FILE}: the default topic '${default_topic}' is missing")
endif()

file(REMOVE "${project_dir}/${compiled_file}")
execute_process(
  COMMAND "${CHMCMD}" --no-html-scan "${PROJECT_FILE}"
  WORKING_DIRECTORY "${project_dir}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
set(built "${project_dir}/${compiled_file}")
if(NOT result EQUAL 0 OR NOT EXISTS "${built}")
  message(FATAL_ERROR "chmcmd failed (${result}):\n${output}")
endif()
file(SIZE "${built}" built_size)
if(built_size EQUAL 0)
  file(REMOVE "${built}")
  message(FATAL_ERROR "chmcmd wrote an empty ${compiled_file}:\n${output}")
endif()
file(COPY_FILE "${built}" "${OUTPUT}")
