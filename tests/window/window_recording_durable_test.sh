#!/bin/sh
# The recording a window session leaves, new or replacing the last, is made durable as every
# output is: its bytes written to a file synced before that file is renamed over the recording,
# and the folder synced after, as the preloaded tests/support/sync_trace.c logs the calls.
set -u
binary="$1"
trace="$2"
order="$3"
. "$(dirname "$0")/xvfb.sh"
start_xvfb 1024x768x24
preload="$("$order" preload "$trace")" || fail "no preload list"

for round in new replaced; do
  rm -f "$work/sync.log"
  env PELMORVIAN_SYNC_LOG="$work/sync.log" LD_PRELOAD="$preload" \
    "$binary" --mute --keys '{F1}sin{Enter}' --replay-delay 10 --record "$work/session.keys" \
    >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  find_window 0.3
  kill -TERM "$app_pid"
  wait_for_app_exit "SIGTERM did not end the recorded session ($round)"
  [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM ($round)"
  [ -s "$work/session.keys" ] || fail "no recording written ($round)"
  "$order" replaced "$work/sync.log" "$work/session.keys" 2>"$work/order.err" ||
    fail "the $round recording: $(cat "$work/order.err")"
done
echo "the recording, new and replaced: synced, renamed over, its folder synced"
