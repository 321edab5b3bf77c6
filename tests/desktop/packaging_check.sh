#!/usr/bin/env bash
# The licence and the desktop files as shipped in the source tree: LICENSE is the GPL version 3
# text Debian ships, the metainfo names the same licence by its SPDX id and a release date that
# has come, the README says so, and the desktop entry and metainfo pass both validators. For the
# Debian package: the copyright file, in Debian's machine-readable format, gives the same licence;
# the manual page formats without a complaint and describes every option --help names; the
# metainfo's newest release is the project's version.
set -euo pipefail
source_dir=$1
id=io.github.tesaly.Decoder
metainfo=$source_dir/packaging/$id.metainfo.xml
work_err=$(mktemp)
trap 'rm -f "$work_err"' EXIT

cmp "$source_dir/LICENSE" /usr/share/common-licenses/GPL-3 || { echo "LICENSE is not the GPL-3 text"; exit 1; }
license=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' "$metainfo")
[ "$license" = GPL-3.0-or-later ] || { echo "project_license is '$license'"; exit 1; }
grep -q 'GPL-3.0-or-later' "$source_dir/README.md" || { echo "README names no licence"; exit 1; }

dates=$(sed -n 's|.*<release [^>]*date="\([0-9-]*\)".*|\1|p' "$metainfo")
[ -n "$dates" ] || { echo "no release date"; exit 1; }
today=$(date -u +%F)
for day in $dates; do
  [ "$(date -u -d "$day" +%F)" = "$day" ] || { echo "release date '$day' is not a date"; exit 1; }
  [[ ! "$day" > "$today" ]] || { echo "release date $day lies in the future"; exit 1; }
done

copyright=$source_dir/packaging/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || { echo "packaging/copyright is not in Debian's copyright format"; exit 1; }
[ "$(sed -n '/^Files: \*$/,/^$/s/^License: //p' "$copyright")" = GPL-3+ ] \
  || { echo "packaging/copyright does not give GPL-3+ for the program"; exit 1; }
grep -q '/usr/share/common-licenses/GPL-3"' "$copyright" || { echo "packaging/copyright does not point to GPL-3"; exit 1; }

manual=$source_dir/packaging/tesaly-decoder.1
groff -man -Tutf8 -ww -z "$manual" 2>"$work_err" || true
[ ! -s "$work_err" ] || { echo "groff on the manual page:"; cat "$work_err"; exit 1; }
usage=$(grep -o '"--[^"]*"' "$source_dir/app/CommandLine.cpp" | tr -d '"' | tr ',' '\n' | grep -o -- '--[a-z-]*' | sort -u)
[ -n "$usage" ] || { echo "no options found in the program's usage line"; exit 1; }
options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$manual")
for option in $usage; do
  grep -qF -- "${option//-/\\-}" <<<"$options" || { echo "the manual page's OPTIONS lack $option"; exit 1; }
done

project_version=$(sed -n 's/^project(TesalyDecoder VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
newest=$(sed -n 's|.*<release version="\([^"]*\)".*|\1|p' "$metainfo" | head -n 1)
[ "$newest" = "$project_version" ] || { echo "metainfo's newest release is $newest, the project is $project_version"; exit 1; }

desktop-file-validate "$source_dir/packaging/$id.desktop"
appstreamcli validate --no-net "$metainfo"
echo "licence, copyright file, manual page, metainfo and desktop entry: ok"
