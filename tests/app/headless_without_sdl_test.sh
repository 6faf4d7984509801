#!/bin/sh
# The program links no SDL and no X library; a headless session and --version load none (the
# dynamic loader's own log says what it loads); without its window module beside it or in its
# library folder, the window says so in one line and exits with 1 while headless runs still work.
set -u
binary="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

needed="$(readelf -d "$binary")" || fail "readelf cannot read $binary"
if echo "$needed" | grep NEEDED | grep -Ei 'sdl|x11|xcb'; then fail "the program links a display library"; fi

# Runs the program with the loader's log in $work/loaded; fails with $1 if it loads SDL or X.
expect_no_display_libraries() {
  what="$1"
  shift
  LD_DEBUG=files "$@" >"$work/out" 2>"$work/loaded" || fail "$what failed"
  grep -q 'file=libstdc++' "$work/loaded" || fail "no loader log for $what"
  if grep -Ei 'file=[^ ]*(sdl|x11|xcb)' "$work/loaded"; then fail "$what loads a display library"; fi
}
expect_no_display_libraries "--version" "$binary" --version
expect_no_display_libraries "a headless session" "$binary" --headless \
  --keys '{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}2{Enter}{F2}{Right}{Enter}' --screenshot "$work/shot.png"
[ -s "$work/shot.png" ] || fail "the headless session wrote no screenshot"

# The program alone in a folder: no window module anywhere it looks.
mkdir "$work/alone"
cp "$binary" "$work/alone/pelmorvian-grapher"
DISPLAY="${DISPLAY:-:0}" "$work/alone/pelmorvian-grapher" --mute >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" -eq 1 ] || fail "without the window module the exit code is $rc, not 1"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "without the window module stderr is not one line: $(cat "$work/err")"
# A build without the window has no module to miss.
if [ -f "$(dirname "$binary")/libpelmorvian-window.so" ]; then
  message='no window: the window module libpelmorvian-window.so is in neither '
else
  message='this build has no window'
fi
grep -q "^pelmorvian-grapher: $message" "$work/err" || fail "not the message '$message': $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "without the window module stdout has: $(cat "$work/out")"
"$work/alone/pelmorvian-grapher" --headless --keys '{F9}' --screenshot "$work/alone.png" ||
  fail "without the window module the headless run fails"
[ -s "$work/alone.png" ] || fail "without the window module the headless run wrote no screenshot"
echo "no display library linked or loaded headless; a missing window module is one line and exit 1"
