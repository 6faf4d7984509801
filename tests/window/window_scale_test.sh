#!/bin/sh
# The window under Xvfb at scales 2 and 3 and through resizes shows exactly the headless picture,
# scaled by the largest whole factor the window holds, centred, black around it, also after
# changes to part of the screen; made smaller than the screen it grows back to 640x480; on a
# 16-bit display it shows the same picture in that display's colours.
set -u
binary="$1"
watch="$2"
. "$(dirname "$0")/xvfb.sh"

# The headless pictures after each step of one key script, typed step by step into the window.
steps='{F2} {Right} {Right} {Enter} {F2} {Left}'
keys=""
n=0
"$binary" --headless --keys '' --screenshot "$work/step0.png" || fail "headless run failed"
for step in $steps; do
  n=$((n + 1))
  keys="$keys$step"
  "$binary" --headless --keys "$keys" --screenshot "$work/step$n.png" || fail "headless run failed"
done

# Starts the window with these options and sets $window.
start() {
  "$binary" --mute "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  find_window 0.2
}

# The window shows picture $1 (further arguments: --scale N --offset X Y) within ten seconds.
expect() {
  picture="$1"
  shift
  "$watch" --timeout 10 "$@" --window "$window" "$work/$picture.png" 2>"$work/watch.err" ||
    fail "the window does not show $picture.png $*"
}

# Types step $1 of the script (further arguments as for expect) and expects its picture; sets $n.
type_step() {
  n="$1"
  shift
  step="$(echo "$steps" | cut -d' ' -f"$n" | tr -d '{}')"
  [ "$step" = Enter ] && step=Return
  xdotool key "$step"
  expect "step$n" "$@"
}

# Resizes the window to $1 x $2 (it stays at the top-left corner).
resize() {
  xdotool windowmove --sync "$window" 0 0 && xdotool windowsize --sync "$window" "$1" "$2" || fail "cannot resize to $1x$2"
}

end() {
  kill -TERM "$app_pid"
  wait_for_app_exit "SIGTERM did not end the program"
  [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
}

start_xvfb 2048x1536x24

# Opened at scale 2 and at scale 3: the window is the picture, each step drawn where it changed.
for scale in 2 3; do
  start --scale "$scale"
  geometry="$(xdotool getwindowgeometry --shell "$window")"
  echo "$geometry" | grep -qx "WIDTH=$((640 * scale))" && echo "$geometry" | grep -qx "HEIGHT=$((480 * scale))" ||
    fail "the window at scale $scale is not $((640 * scale))x$((480 * scale)): $geometry"
  expect step0 --scale "$scale" --offset 0 0
  type_step 1 --scale "$scale" --offset 0 0
  type_step 2 --scale "$scale" --offset 0 0
  end
done

# Resized, the picture takes the largest whole scale that fits, centred; what changes after each
# resize is drawn into the new size.
start --scale 1
expect step0 --scale 1 --offset 0 0
n=0
for size in "1300 1000 2 10 20" "700 500 1 30 10" "2000 1500 3 40 30" "1919 1439 2 319 239"; do
  # shellcheck disable=SC2086
  set -- $size
  resize "$1" "$2"
  expect "step$n" --scale "$3" --offset "$4" "$5"
  type_step $((n + 1)) --scale "$3" --offset "$4" "$5"
done

# Made smaller than the screen, it grows back to 640x480 and shows the whole picture.
resize 1280 960
xdotool windowsize "$window" 300 200
i=0
until geometry="$(xdotool getwindowgeometry --shell "$window")" &&
  echo "$geometry" | grep -qx 'WIDTH=640' && echo "$geometry" | grep -qx 'HEIGHT=480'; do
  i=$((i + 1)); [ "$i" -gt 50 ] && fail "made 300x200, the window stays smaller than 640x480: $geometry"; sleep 0.1
done
expect "step$n" --scale 1 --offset 0 0
end

# A 16-bit display: the pixels are converted into its format.
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null
start_xvfb 1024x768x16
start --scale 1
expect step0 --scale 1 --offset 0 0
type_step 1 --scale 1 --offset 0 0
end
echo "scales 2 and 3, four resizes and a 16-bit display show the headless pictures; the window keeps 640x480 at least"
