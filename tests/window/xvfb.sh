# Sourced first by the window tests: their folder $work, removed at the end with the program
# ($app_pid) and the X server ($xvfb_pid) stopped; fail(); and the helpers below.

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Says why the test failed, with what the program (and a watcher) wrote on stderr, and ends it.
fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/watch.err" ] && sed 's/^/  /' "$work/watch.err" >&2
  [ -s "$work/app.err" ] && sed 's/^/  app stderr: /' "$work/app.err" >&2
  exit 1
}

# An input method could take the keys xdotool types; the window is X11's.
unset XMODIFIERS WAYLAND_DISPLAY

# Starts a private Xvfb with screen size $1 on a display it picks itself, so that tests running
# at once never share one; exports DISPLAY and sets $xvfb_pid.
# -noreset: by default the server resets when its last client leaves and drops every connection
# still in its handshake, so a program connecting just as an xdotool poll ends is refused ("x11
# not available"). The abstract socket alone (-nolisten unix) is a display number taken atomically,
# and no file in /tmp/.X11-unix of another server is replaced or removed.
start_xvfb() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -nolisten unix -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  i=0
  until [ -s "$work/display" ]; do
    i=$((i + 1)); [ "$i" -gt 100 ] && fail "Xvfb did not start: $(cat "$work/xvfb.log")"; sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$work/display")"
  i=0
  until xdotool getdisplaygeometry >/dev/null 2>&1; do
    i=$((i + 1)); [ "$i" -gt 100 ] && fail "Xvfb did not answer"; sleep 0.1
  done
}

# Waits for the grapher's window and focuses it, then lets it settle $1 seconds; sets $window.
# SDL may replace its first window while setting up the renderer, so a window found can vanish
# before it takes the focus: look again until one does.
find_window() {
  i=0
  while :; do
    window="$(xdotool search --onlyvisible --name '^Pelmorvian Function Grapher( - .*)?$' 2>/dev/null | head -n 1)"
    [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>"$work/focus.err" && break
    i=$((i + 1))
    [ "$i" -gt 100 ] && fail "no window took the focus: $(cat "$work/focus.err" 2>/dev/null)"
    sleep 0.1
  done
  sleep "$1"
}

# Captures the window until it shows the screenshot $3, trying $1 times $2 seconds apart (it
# presents when the program next waits); else fails with $4. Further arguments go to xwd_compare.
expect_picture() {
  tries="$1" delay="$2" png="$3" message="$4"
  shift 4
  i=0
  until xwd -id "$window" -silent >"$work/capture.xwd" 2>/dev/null &&
    "$compare" "$@" "$work/capture.xwd" "$png" 2>"$work/compare.err"; do
    i=$((i + 1))
    if [ "$i" -gt "$tries" ]; then cat "$work/compare.err" >&2; fail "$message"; fi
    sleep "$delay"
  done
}

# Waits up to ten seconds for the program $app_pid to end, else fails with $1; then sets $rc to
# its exit code and clears $app_pid.
wait_for_app_exit() {
  i=0
  while kill -0 "$app_pid" 2>/dev/null; do
    i=$((i + 1)); [ "$i" -gt 100 ] && fail "$1"; sleep 0.1
  done
  wait "$app_pid"
  rc=$?
  app_pid=""
}

# Sets up a function as a user types it: F1, then each answer ($@) and Enter.
# Waits until the title is $1 (_NET_WM_NAME and WM_NAME alike), else fails with $2; $props is
# the window_props tool.
expect_title() {
  i=0
  until [ "$("$props" title "$window" 2>/dev/null)" = "$(printf '%s\n%s' "$1" "$1")" ]; do
    i=$((i + 1)); [ "$i" -gt 100 ] && fail "$2: the title is '$("$props" title "$window" | head -n 1)'"; sleep 0.1
  done
}

set_up_function() {
  xdotool key F1
  for answer in "$@"; do
    xdotool type "$answer"
    xdotool key Return
  done
}
