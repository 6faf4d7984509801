#!/bin/sh
# The window under Xvfb: the close button, SIGTERM and Ctrl+C end it with 0 and no output, also
# in the middle of a plot and when it started with stderr closed; a resized
# window keeps the picture centred at a whole scale; losing the focus loses nothing; a held arrow
# key repeats in the density adjuster.
set -u
binary="$1"
compare="$2"
send_close="$3"
. "$(dirname "$0")/xvfb.sh"

start_xvfb 1600x1200x24

# Starts the window (Ctrl+C reaches it as in a terminal) and sets $window.
start() {
  env --default-signal=INT "$binary" --scale 1 --mute "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  find_window 0.3
}

# Waits for the program to end; it must exit with 0 and say nothing.
expect_clean_end() {
  wait_for_app_exit "$1 did not end the program"
  [ "$rc" -eq 0 ] || fail "exit code $rc after $1"
  [ ! -s "$work/app.out" ] || fail "stdout after $1: $(cat "$work/app.out")"
  [ ! -s "$work/app.err" ] || fail "stderr after $1"
}

start
"$send_close" "$window" || fail "cannot send the close request"
expect_clean_end "the close button"

start
kill -TERM "$app_pid"
expect_clean_end "SIGTERM at the command bar"

start
kill -INT "$app_pid"
expect_clean_end "Ctrl+C at the command bar"

# Stderr closed at start: the X connection cannot take its number, so "no sound (...)", written
# there, never reaches the X server, and SIGTERM still ends the window.
env SDL_AUDIODRIVER=none-such "$binary" --scale 1 </dev/null >"$work/app.out" 2>&- &
app_pid=$!
find_window 0.5
kill -TERM "$app_pid"
wait_for_app_exit "SIGTERM did not end a window started with stderr closed"
[ "$rc" -eq 0 ] || fail "exit code $rc for a window started with stderr closed"

# SIGTERM while a density-10 plot is being drawn (about three seconds at the default rate).
start
xdotool key F2
for _ in $(seq 18); do xdotool key Right; done
xdotool key Return
set_up_function sin 1 360 0,0 3
sleep 1.2
kill -0 "$app_pid" 2>/dev/null || fail "the program ended before the signal"
kill -TERM "$app_pid"
expect_clean_end "SIGTERM during a plot"

# Resized to 1300x1000 the picture is drawn at scale 2, centred: offsets 10 and 20.
"$binary" --headless --keys '{F9}' --screenshot "$work/headless.png" || fail "headless run failed"
start
xdotool windowmove --sync "$window" 0 0 && xdotool windowsize --sync "$window" 1300 1000 || fail "cannot resize"
sleep 0.5
xdotool key F9
expect_picture 30 0.2 "$work/headless.png" "the resized window is not the picture at scale 2, centred" \
  --scale 2 --offset 10 20

# Losing the focus in the middle of the density adjuster and getting it back loses nothing.
"$binary" --headless --keys '{F2}{Right}{Enter}' --screenshot "$work/one-step.png"
root="$(xdotool search --maxdepth 0 --name '')"
xdotool key F2
sleep 0.2
xdotool windowfocus --sync "$root"
sleep 0.3
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key Right Return
expect_picture 30 0.2 "$work/one-step.png" "losing the focus changed what the adjuster did" --scale 2 --offset 10 20

# A held Right arrow repeats in the density adjuster: F2, hold, Enter, F8 y.
xdotool key F2
xdotool keydown Right
sleep 1.5
xdotool keyup Right
xdotool key Return
sleep 0.3
xwd -id "$window" -silent >"$work/held.xwd" 2>/dev/null
xdotool key F8
xdotool type y
xdotool key Return
expect_clean_end "F8 y"
# One step more than the adjuster before it would be this picture: a repeat goes further.
"$binary" --headless --keys '{F2}{Right}{Enter}{F2}{Right}{Enter}' --screenshot "$work/two-steps.png"
if "$compare" --scale 2 --offset 10 20 "$work/held.xwd" "$work/two-steps.png" 2>/dev/null; then
  fail "holding Right stepped the density only once"
fi
echo "close button, SIGTERM and Ctrl+C end with 0; resizing keeps the picture; focus changes lose nothing; held arrows repeat"
