#!/bin/sh
# The window's failures under Xvfb: the X server killed under it or its window destroyed from
# outside ends it with exit code 1 and one line of its own on stderr; SIGHUP ends it as SIGTERM
# does, with 0 and no output; on a desktop smaller than the window its top-left corner stays on
# the screen; with --record, the session is written on both failures; without a sound device the
# program's one line is all stderr shows, and ALSA's own lines come back with
# PELMORVIAN_DEBUG_AUDIO=1; a display variable holding terminal controls is refused, escaped.
set -u
binary="$1"
. "$(dirname "$0")/xvfb.sh"

# Starts the window with a hang-up doing what it does by default, and sets $window.
start() {
  env --default-signal=HUP "$binary" --mute "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  find_window 0.3
}

# Waits for the program to end after $1 and sets $rc.
wait_end() { wait_for_app_exit "$1 did not end the program"; }

expect_clean_end() {
  wait_end "$1"
  [ "$rc" -eq 0 ] || fail "exit code $rc after $1"
  [ ! -s "$work/app.out" ] || fail "stdout after $1: $(cat "$work/app.out")"
  [ ! -s "$work/app.err" ] || fail "stderr after $1"
}

# Exit code 1 and a single line on stderr, the program's own, beginning with $2.
expect_one_line_failure() {
  wait_end "$1"
  [ "$rc" -eq 1 ] || fail "exit code $rc after $1"
  [ "$(wc -l <"$work/app.err")" -eq 1 ] || fail "not one line on stderr after $1"
  case "$(cat "$work/app.err")" in
    "pelmorvian-grapher: $2"*) ;;
    *) fail "not the program's message after $1" ;;
  esac
}

start_xvfb 1024x768x24

# A display variable holding terminal controls (here a socket path libwayland would print raw)
# is refused in the program's own escaped line before any display library sees it.
hostile="$(printf 'x\033]0;owned\007%0120d' 0)"
env WAYLAND_DISPLAY="$hostile" XDG_RUNTIME_DIR="$work" "$binary" --mute >"$work/app.out" 2>"$work/app.err"
rc=$?
[ "$rc" -eq 1 ] || fail "exit code $rc with a hostile WAYLAND_DISPLAY"
[ "$(cat "$work/app.err")" = "pelmorvian-grapher: no display available (WAYLAND_DISPLAY holds control characters: x\\e]0;owned\\a$(printf '%0120d' 0))" ] ||
  fail "not the program's escaped line with a hostile WAYLAND_DISPLAY: $(od -c "$work/app.err" | head -3)"

start --scale 1
kill -HUP "$app_pid"
expect_clean_end "SIGHUP"

# Opens the window with sound through ALSA in the environment "$@" (NAME=VALUE), waits for the
# warning it gives once the first picture is shown, and ends it.
start_without_sound() {
  env --default-signal=HUP -u PELMORVIAN_DEBUG_AUDIO -u AUDIODEV -u ALSA_CARD -u ALSA_PCM_CARD \
    SDL_AUDIODRIVER=alsa "$@" "$binary" --scale 1 >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  find_window 0
  i=0
  until grep -q '^pelmorvian-grapher: no sound (' "$work/app.err"; do
    i=$((i + 1)); [ "$i" -gt 100 ] && fail "no warning without a sound device ($*)"; sleep 0.1
  done
  sleep 0.3
  kill -TERM "$app_pid"
  wait_end "SIGTERM without a sound device"
  [ "$rc" -eq 0 ] || fail "exit code $rc without a sound device ($*)"
}

# A card no machine has; and where there is no sound card at all, the default device, as
# `make run` meets it there.
for device in AUDIODEV=hw:CARD=pelmorvian_none ALSA_CARD=pelmorvian_none; do
  [ "$device" = ALSA_CARD=pelmorvian_none ] && [ -e /dev/snd ] && continue
  start_without_sound "$device"
  [ "$(wc -l <"$work/app.err")" -eq 1 ] || fail "more than the program's line without a sound device ($device)"
  start_without_sound "$device" PELMORVIAN_DEBUG_AUDIO=1
  grep -q '^ALSA lib ' "$work/app.err" || fail "no ALSA lines with PELMORVIAN_DEBUG_AUDIO=1 ($device)"
done

start --scale 1
xdotool windowclose "$window" || fail "cannot destroy the window"
expect_one_line_failure "destroying the window" "X error "

start --scale 1
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""
expect_one_line_failure "killing the X server" "lost the connection to the X display "

# Recorded, both keep the session as far as it went; a plot under way when the X server goes ends
# the recording where it was.
start_xvfb 1024x768x24
start --scale 1 --record "$work/destroyed.keys"
set_up_function sin
sleep 0.3
xdotool windowclose "$window" || fail "cannot destroy the recorded window"
expect_one_line_failure "destroying the recorded window" "X error "
[ "$(cat "$work/destroyed.keys")" = "{F1}sin{Enter}" ] || fail "the destroyed window's recording: $(cat "$work/destroyed.keys")"

start --scale 1 --plot-rate 50 --record "$work/lost.keys"
set_up_function cos 1 360 0,0 3
sleep 1
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""
expect_one_line_failure "killing the X server during a recorded plot" "lost the connection to the X display "
head -n 5 "$work/lost.keys" | tr -d '\n' | grep -qx '{F1}cos{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}' ||
  fail "the lost server's recording: $(cat "$work/lost.keys")"
tail -n 1 "$work/lost.keys" | grep -qx '{after [0-9]*}' || fail "the recording does not end where the plot was"
"$binary" --headless --keys-file "$work/lost.keys" --text /dev/null || fail "the lost server's recording does not replay"

# A desktop smaller than the smallest window: its top-left corner is on the screen.
start_xvfb 320x240x24
start
geometry="$(xdotool getwindowgeometry --shell "$window")" || fail "no window geometry"
x="$(echo "$geometry" | sed -n 's/^X=//p')"
y="$(echo "$geometry" | sed -n 's/^Y=//p')"
[ "$x" -ge 0 ] && [ "$x" -lt 320 ] && [ "$y" -ge 0 ] && [ "$y" -lt 240 ] ||
  fail "the window's top-left corner is at $x,$y, off a 320x240 desktop"
kill -TERM "$app_pid"
expect_clean_end "SIGTERM on the small desktop"
echo "killed X server and destroyed window: exit 1, one line, recordings written; SIGHUP: exit 0; the corner stays on a small desktop; no sound: one line"
