#!/bin/sh
# The real window under Xvfb: typed keys give the headless picture, Ctrl+L types nothing, F12
# saves it, F8 "y" ends with 0, and without a display the program says so in one line and exits
# with 1.
set -u
binary="$1"
compare="$2"
. "$(dirname "$0")/xvfb.sh"

# No display at all.
env -u DISPLAY "$binary" --mute >"$work/nodisplay.out" 2>"$work/nodisplay.err"
rc=$?
[ "$rc" -eq 1 ] || fail "without a display the exit code is $rc, not 1"
[ "$(wc -l <"$work/nodisplay.err")" -eq 1 ] || fail "without a display stderr is not one line: $(cat "$work/nodisplay.err")"

start_xvfb 1024x768x24

"$binary" --headless --keys '{F9}{F8}ab' --screenshot "$work/headless.png" || fail "headless run failed"

binary="$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")"
(cd "$work" && exec "$binary" --scale 1 --mute >"$work/app.out" 2>"$work/app.err") &
app_pid=$!
find_window 0.2
xdotool key F9 F8
xdotool type ab

expect_picture 50 0.1 "$work/headless.png" "the window does not match the headless screenshot"

# Ctrl+L is the window's own (the audio trace): in the middle of an answer it types nothing.
xdotool key ctrl+l
sleep 0.3
expect_picture 50 0.1 "$work/headless.png" "Ctrl+L reached the program"

# F12 saves what is shown, in the current folder, and prints the name; the program never sees it.
xdotool key F12
i=0
until [ -s "$work/app.out" ]; do
  i=$((i + 1)); [ "$i" -gt 50 ] && fail "F12 printed no file name"; sleep 0.1
done
shot="$(head -n 1 "$work/app.out")"
case "$shot" in pelmorvian-*.png) ;; *) fail "F12 printed '$shot'" ;; esac
cmp -s "$work/$shot" "$work/headless.png" || fail "the F12 screenshot differs from the headless one"

xdotool key BackSpace BackSpace
xdotool type y
xdotool key Return
wait_for_app_exit "F8 y did not end the program"
[ "$rc" -eq 0 ] || fail "exit code $rc after F8 y"
[ "$(wc -l <"$work/app.out")" -eq 1 ] || fail "unexpected output: $(cat "$work/app.out")"
echo "window matches the headless screenshot; F12 saved it; F8 y ended with 0"
