#!/bin/sh
# The window on the desktop, under Xvfb: its class is the desktop entry's id and its icon the one
# the icon theme has; F12 in a current folder that cannot be written saves in the pictures folder
# (xdg-user-dir's, user-dirs.dirs', else ~/Pictures), prints the path and shows it in the title,
# which is the plain one again a few seconds later; with nowhere to write it says why on stderr.
# Ctrl+L says in the title whether there is a curve to listen to.
set -u
binary="$1"
props="$2"
icon="$3"
. "$(dirname "$0")/xvfb.sh"
title="Pelmorvian Function Grapher"
id=org.pelmorvian.FunctionGrapher

start_xvfb 1024x768x24

binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
"$binary" --headless --keys '' --screenshot "$work/start.png" || fail "headless run failed"
mkdir "$work/nobin" "$work/bin"
# An xdg-user-dir that answers only what it is asked for, as the real one does.
cat >"$work/bin/xdg-user-dir" <<'EOF'
#!/bin/sh
[ "$#" -eq 1 ] && [ "$1" = PICTURES ] && echo "$HOME/Shots"
EOF
chmod +x "$work/bin/xdg-user-dir"

# Starts the window in the current folder $1 (removed when it is "gone"; a read-only mount when
# "read-only"), with home $2 and PATH $3 and no XDG variables, and sets $window.
start() {
  folder="$1" home="$2" path="$3"
  : >"$work/app.out"
  : >"$work/app.err"
  run() { exec env -u XDG_CONFIG_HOME -u XDG_PICTURES_DIR HOME="$home" PATH="$path" "$binary" --scale 1 --mute; }
  case "$folder" in
    gone)
      mkdir "$work/gone"
      (cd "$work/gone" && rmdir "$work/gone" && run >"$work/app.out" 2>"$work/app.err") &
      ;;
    read-only)
      mkdir -p "$work/ro"
      unshare -rm sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && cd "$1" && shift && exec "$@"' \
        sh "$work/ro" env -u XDG_CONFIG_HOME -u XDG_PICTURES_DIR HOME="$home" PATH="$path" "$binary" --scale 1 --mute \
        >"$work/app.out" 2>"$work/app.err" &
      ;;
  esac
  app_pid=$!
  find_window 0.2
}

stop() {
  kill -TERM "$app_pid"
  wait_for_app_exit "SIGTERM did not end the program"
  [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
}

# F12 with the current folder $1, home $2 and PATH $3 saves in $4, prints that path and shows it
# in the title.
expect_saved_in() {
  start "$1" "$2" "$3"
  xdotool key F12
  i=0
  until [ -s "$work/app.out" ]; do
    i=$((i + 1)); [ "$i" -gt 50 ] && fail "F12 in a $1 folder printed nothing"; sleep 0.1
  done
  shot="$(cat "$work/app.out")"
  case "$shot" in "$4"/pelmorvian-*.png) ;; *) fail "F12 in a $1 folder with home $2 printed '$shot', not a file in $4" ;; esac
  cmp -s "$shot" "$work/start.png" || fail "the picture saved in $4 is not the screen"
  expect_title "$title - saved $shot" "the title does not say where F12 saved"
  [ ! -s "$work/app.err" ] || fail "stderr after F12"
}

# The window's class and icon, then the note in its title and its end.
start gone "$work/home1" "$work/nobin"
[ "$("$props" class "$window")" = "$(printf '%s\n%s' "$id" "$id")" ] ||
  fail "WM_CLASS is '$("$props" class "$window" | tr '\n' ' ')', not $id"
"$props" icon "$window" "$work/icon.png" || fail "the window has no _NET_WM_ICON"
cmp -s "$work/icon.png" "$icon" || fail "the window's icon is not the theme's 64x64 icon"
# Ctrl+L, the audio trace, with no curve yet: the title says so.
xdotool key ctrl+l
expect_title "$title - No curve to listen to" "Ctrl+L without a curve"
# With one (muted, as every window of this test): the trace's four seconds are noted.
xdotool key F1
for answer in sin 1 360 0,0 1; do
  sleep 0.2
  xdotool type "$answer"
  xdotool key Return
done
sleep 1
xdotool key ctrl+l
expect_title "$title - Listening (no sound)" "Ctrl+L with a curve"
stop

# Where the picture goes when the current folder cannot be written.
expect_saved_in gone "$work/home1" "$work/nobin" "$work/home1/Pictures"
expect_title "$title" "the title does not go back to '$title'"
stop

mkdir -p "$work/home2/.config"
# shellcheck disable=SC2016
printf '# written by xdg-user-dirs-update\nXDG_PICTURES_DIR="$HOME/Bilder"\n' >"$work/home2/.config/user-dirs.dirs"
expect_saved_in gone "$work/home2" "$work/nobin" "$work/home2/Bilder"
stop

expect_saved_in gone "$work/home3" "$work/bin" "$work/home3/Shots"
stop

if unshare -rm true 2>/dev/null; then
  expect_saved_in read-only "$work/home4" "$work/nobin" "$work/home4/Pictures"
  stop
  read_only="a read-only one"
else
  read_only="(no read-only mount: unshare -rm is not allowed here)"
fi

# No folder to write in at all: the reasons on stderr, nothing on stdout, the title unchanged.
: >"$work/homefile"
start gone "$work/homefile" "$work/nobin"
xdotool key F12
i=0
until [ -s "$work/app.err" ]; do
  i=$((i + 1)); [ "$i" -gt 50 ] && fail "F12 with nowhere to write said nothing"; sleep 0.1
done
[ "$(wc -l <"$work/app.err")" -eq 1 ] || fail "F12 with nowhere to write: stderr is not one line"
grep -q "homefile/Pictures" "$work/app.err" || fail "F12 with nowhere to write does not say why: $(cat "$work/app.err")"
[ ! -s "$work/app.out" ] || fail "F12 with nowhere to write printed '$(cat "$work/app.out")'"
expect_title "$title" "F12 with nowhere to write changed the title"
: >"$work/app.err"
stop

echo "class $id, the theme's icon; F12 in a removed folder and $read_only saved in the pictures folder and said so"
