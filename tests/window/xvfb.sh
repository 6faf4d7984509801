# Sourced by the window tests: starts a private Xvfb at the first free display from $1 with
# screen size $2, exports DISPLAY and sets $xvfb_pid; needs fail() and $work.
start_xvfb() {
  display="$1"
  while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 "$2" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display"
  i=0
  until xdotool getdisplaygeometry >/dev/null 2>&1; do
    i=$((i + 1)); [ "$i" -gt 100 ] && fail "Xvfb did not start"; sleep 0.1
  done
}
