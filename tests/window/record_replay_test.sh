#!/bin/sh
# Record and replay in the real window under Xvfb: a session typed with xdotool and recorded with
# --record replays headless to the window's own picture; a script replayed in the window ends as
# the headless run of it does; a key of the user's during a replay takes over; a session ended
# during a plot replays to the part the window showed; a recording's missing folder is refused first.
set -u
binary="$1"
compare="$2"
props="$3"
title="Pelmorvian Function Grapher"
. "$(dirname "$0")/xvfb.sh"
start_xvfb 1024x768x24

start() {
  "$binary" --scale 1 --mute "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  find_window 0.2
}

# 1. Recorded: keys typed during a slow plot (one dropped, Esc stopping it) come with {after N}.
start --plot-rate 1000 --record "$work/session.keys"
set_up_function sin 2 360 30,0.5 3
xdotool type x
xdotool key Escape F3 Right Return
sleep 2
xwd -id "$window" -silent >"$work/window.xwd" || fail "no capture of the window"
kill -TERM "$app_pid"
wait_for_app_exit "SIGTERM did not end the recorded session"
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
[ -s "$work/session.keys" ] || fail "no recording written"
grep -q '{after [0-9]*}{Esc}' "$work/session.keys" || fail "Esc during the plot has no {after N}: $(cat "$work/session.keys")"
"$binary" --headless --keys-file "$work/session.keys" --screenshot "$work/replayed.png" ||
  fail "the recording does not run headless"
"$compare" "$work/window.xwd" "$work/replayed.png" || fail "the headless replay of the recording differs from the window"

# 2. Replayed in the window: it ends as the headless run of the script, then the keys are the user's.
script='{F1}cos{Enter}1.5{Enter}720{Enter}90,0.5{Enter}2{Enter}{F1}y{Enter}sin{Enter}2{Enter}360{Enter}-45,-1{Enter}{F3}{Right}{Enter}{F2}{Right}{Enter}'
"$binary" --headless --keys "$script" --screenshot "$work/script.png" || fail "headless run of the script failed"
start --keys "$script" --replay-delay 20
expect_picture 100 0.1 "$work/script.png" "the replay in the window does not end as the headless run"
xdotool key F8
xdotool type y
xdotool key Return
wait_for_app_exit "F8 y after the replay did not end the program"
[ "$rc" -eq 0 ] || fail "exit code $rc after F8 y"

# 3. The user's key during the replay's first pause stops it and is taken.
"$binary" --headless --keys '{F6}' --screenshot "$work/user.png" || fail "headless run of F6 failed"
start --keys "$script" --replay-delay 3000
xdotool key F6
expect_picture 50 0.1 "$work/user.png" "the user's key did not take over from the replay"
kill -TERM "$app_pid"
wait_for_app_exit "SIGTERM did not end the program"
# 4. Ended by SIGTERM in the middle of a plot: the recording ends at the poll of the last picture
# the window showed, and its replay is that picture. At the default rate a picture is shown once
# in some eighty polls; at 10 a second, at every poll; unpaced, the plot is over before the end.
# $1: the plot rate; $2: the density's Right presses; $3: seconds into the plot.
# A paced plot is stopped in a poll's pause, after the poll's picture is shown and before its
# events are read: stopped elsewhere, it draws and shows more once it goes on, before it reads
# the SIGTERM, and the capture is not the picture it ended on. The pause is the sleeping call a
# sleeping sleep(1) is in.
nap="$(sleep 5 & sleeper=$!; sleep 0.2; cut -d' ' -f1 "/proc/$sleeper/syscall"; kill "$sleeper")"
stop_in_pause() {
  i=0
  while :; do
    kill -STOP "$app_pid"
    until [ "$(cut -d' ' -f3 "/proc/$app_pid/stat")" = T ]; do sleep 0.01; done
    [ "$(cut -d' ' -f1 "/proc/$app_pid/syscall")" = "$nap" ] && return
    kill -CONT "$app_pid"
    i=$((i + 1)); [ "$i" -gt 100 ] && fail "the program was never stopped in a poll's pause (rate $1)"
    sleep 0.01
  done
}
ended_mid_plot() {
  start --plot-rate "$1" --record "$work/ended.keys"
  if [ "$2" -gt 0 ]; then
    xdotool key F2
    for _ in $(seq "$2"); do xdotool key Right; done
    xdotool key Return
  fi
  set_up_function cos 1.5 360 0,0 3
  sleep "$3"
  if [ "$1" -ne 0 ]; then stop_in_pause "$1"; else kill -STOP "$app_pid"; fi
  xwd -id "$window" -silent >"$work/ended.xwd" || fail "no capture of the window"
  kill -TERM "$app_pid"
  kill -CONT "$app_pid"
  wait_for_app_exit "SIGTERM during the plot did not end the recorded session (rate $1)"
  [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM during the plot (rate $1)"
  if [ "$1" -ne 0 ]; then
    tail -n 1 "$work/ended.keys" | grep -qx '{after [0-9]*}' ||
      fail "the recording does not end where the plot was (rate $1): $(cat "$work/ended.keys")"
  fi
  "$binary" --headless --keys-file "$work/ended.keys" --screenshot "$work/ended.png" ||
    fail "the ended recording does not run headless (rate $1)"
  "$compare" "$work/ended.xwd" "$work/ended.png" ||
    fail "the headless replay of the session ended at rate $1 differs from the window: $(tail -c 40 "$work/ended.keys")"
}
ended_mid_plot 10 0 1.5
for round in 1 2 3 4 5 6; do ended_mid_plot 5000 18 "1.$round"; done
ended_mid_plot 0 18 0.5

# 5. A folder the recording cannot go to is refused before the window opens.
"$binary" --record "$work/missing/session.keys" >"$work/app.out" 2>"$work/app.err"
rc=$?
[ "$rc" -eq 2 ] || fail "exit code $rc for a recording into a missing folder"
grep -qx "pelmorvian-grapher: $work/missing/session.keys: No such file or directory" "$work/app.err" ||
  fail "no message for the missing folder: $(cat "$work/app.err")"
# 6. A lesson: its caption in the title, its step point waiting for Space; instant at delay 0.
first='{F1}sin{Enter}2{Enter}360{Enter}0,0{Enter}2{Enter}'
lesson="{# a lesson}{caption Amplitude 2}$first{pause}{caption Twice as tall}{f7}2{enter}4{ENTER}"
"$binary" --headless --keys "$first" --screenshot "$work/step.png" || fail "headless run of the first step failed"
"$binary" --headless --keys "$lesson" --screenshot "$work/lesson.png" || fail "headless run of the lesson failed"
start --keys "$lesson" --replay-delay 0
expect_title "$title - Amplitude 2 (step 1 of 2 done: Space goes on)" "the step point is not in the title"
expect_picture 100 0.1 "$work/step.png" "the replay did not stop at its step point"
xdotool key space
expect_title "$title - Twice as tall" "the last caption is not in the title"
expect_picture 100 0.1 "$work/lesson.png" "the lesson does not end as its headless run"
kill -TERM "$app_pid"
wait_for_app_exit "SIGTERM did not end the lesson"
# 7. A goal: the task in the title while the keys are the user's, Matched once a command meets it
# (a near miss first), then Space goes on.
goal="{caption Amplitude 2}$first{caption Twice as tall}{goal primary sin 4 360 0,0}{caption The end}"
"$binary" --headless --keys "$first{F7}2{Enter}4{Enter}" --screenshot "$work/goal.png" ||
  fail "headless run of the goal's answer failed"
"$binary" --headless --keys "$first{F7}2{Enter}3{Enter}" --screenshot "$work/near.png" ||
  fail "headless run of the near miss failed"
start --keys "$goal" --replay-delay 0
expect_title "$title - Twice as tall (goal 1 of 1: your keys)" "the goal's task is not in the title"
# The user types once the lesson's plot is drawn, and each answer once its plot is: a key typed
# while a plot draws is dropped.
expect_picture 100 0.1 "$work/step.png" "the lesson's plot was not drawn"
xdotool key F7 2 Return 3 Return
expect_picture 100 0.1 "$work/near.png" "the near miss was not plotted"
expect_title "$title - Twice as tall (goal 1 of 1: your keys)" "a near miss met the goal"
xdotool key F7 2 Return 4 Return
expect_title "$title - Twice as tall (Matched: Space goes on)" "the met goal is not said in the title"
xdotool key space
expect_title "$title - The end" "Space did not go on from the met goal"
expect_picture 100 0.1 "$work/goal.png" "the goal's keys did not reach the program"
kill -TERM "$app_pid"
wait_for_app_exit "SIGTERM did not end the goal's lesson"

# 8. A lesson of marks alone holds at its goal; a goal met where the lesson reaches it is Matched at once.
start --keys "{caption Draw a sine}{goal primary sin 1 360 0,0}" --replay-delay 0
expect_title "$title - Draw a sine (goal 1 of 1: your keys)" "a lesson without keys did not reach its goal"
kill -TERM "$app_pid"
wait_for_app_exit "SIGTERM did not end the lesson without keys"
start --keys "$first{goal primary sin 2 360 0,0}{caption The end}{F5}" --replay-delay 0
expect_title "$title - Make the primary SIN 2 360 0,0 (Matched: Space goes on)" "a goal met on arrival is not Matched"
xdotool key space
expect_title "$title - The end" "Space did not go on from a goal met on arrival"
kill -TERM "$app_pid"
wait_for_app_exit "SIGTERM did not end the lesson met on arrival"

echo "recorded window session replays headless; scripts replay in the window; the user can take over"
