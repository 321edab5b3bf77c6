# Sourced by the e2e scripts that run the program under weston: makes the scratch folder $work
# (removed on exit) with the program's run folder (the logo clip and the clip named by $1, from
# $source_dir and $media_dir), a private XDG_RUNTIME_DIR folder and a weston.ini with a plain
# background, no panel and no animations, so that screenshots show only the window.
weston_work() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/run/example" "$work/xdg"
  chmod 700 "$work/xdg"
  cp "$source_dir/example/Logo256.avi" "$work/run/example/"
  cp "$media_dir/$1" "$work/run/"
  cat >"$work/weston.ini" <<INI
[core]
idle-time=0
[shell]
background-color=0xff102030
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
}
