#!/usr/bin/env bash
# The licence and the desktop files as shipped in the source tree: LICENSE is the GPL version 3
# text Debian ships, the metainfo names the same licence by its SPDX id and a release date that
# has come, the README says so, and the desktop entry and metainfo pass both validators.
set -euo pipefail
source_dir=$1
id=io.github.tesaly.Decoder
metainfo=$source_dir/packaging/$id.metainfo.xml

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

desktop-file-validate "$source_dir/packaging/$id.desktop"
appstreamcli validate --no-net "$metainfo"
echo "licence, metainfo and desktop entry: ok"
