#!/bin/sh
# Where the program's output files land: /dev/stdout is the descriptor the shell gave it (closed,
# appending, shared by two outputs), links are followed and kept, a FIFO without a reader fails in
# bounded time, an owner and mode survive, hard links are written in place, the longest path works,
# and a run killed at any moment leaves no temporary file. Cases naming /dev run in a mount
# namespace with a /dev of their own, so nothing of the machine's /dev can change.
# The cases are shell text run by check(), which expands them there.
# shellcheck disable=SC2016,SC2317
set -u
P="$1"
W="$(mktemp -d)"
trap 'rm -rf "$W"' EXIT
export P W
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "skipped: needs root for unshare -m and chown"
  exit 0
fi

K='{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}2{Enter}{F2}{Right}{Enter}'
export K
"$P" --headless --keys "$K" --text "$W/text.ref" --tones "$W/tones.ref" || fail "the reference run failed"
if [ ! -s "$W/text.ref" ] || [ ! -s "$W/tones.ref" ]; then fail "the reference run wrote no text or no tones"; fi

# Runs "$@" where /dev holds only the standard streams' links; what it holds after is left in $d/dev.
private_dev() {
  unshare -m sh -c '
    mount -t tmpfs none /dev || exit 99
    for s in stdin:0 stdout:1 stderr:2; do ln -s "/proc/self/fd/${s#*:}" "/dev/${s%:*}"; done
    "$@"
    rc=$?
    find /dev -mindepth 1 -printf "%y %p %l\n" | sort >"$d/dev"
    exit "$rc"' sh "$@"
}
standard_dev="l /dev/stderr /proc/self/fd/2
l /dev/stdin /proc/self/fd/0
l /dev/stdout /proc/self/fd/1"
export standard_dev
# Runs "$@" without /proc, where no unnamed temporary file can be given a name.
no_proc() { unshare -m sh -c 'mount -t tmpfs none /proc && exec "$@"' sh "$@"; }
# A sanitizer's runtime needs /proc itself: such a build runs every case with it.
without_proc=no_proc
if ! no_proc "$P" --version >/dev/null 2>"$W/err" || [ -s "$W/err" ]; then
  echo "the program does not run without /proc: no case without it"
  without_proc=''
fi
# Runs "$@" and leaves the whole seconds it took in $d/took.
timed() {
  began=$(date +%s)
  "$@"
  rc=$?
  echo $(($(date +%s) - began)) >"$d/took"
  return "$rc"
}
# A 4,095-byte path, the longest open() takes, of nested folders and a short last name.
long_path() {
  long="$d"
  while [ $((4084 - ${#long})) -gt 201 ]; do long="$long/$(printf '%0200d' 0)"; done
  long="$long/$(printf "%0$((4084 - ${#long} - 1))d" 0)"
  mkdir -p "$long"
  echo "$long/0123456789"
}

# check NAME SETUP RUN CODE MESSAGE AFTER: in a fresh folder $d, SETUP, then RUN; its exit code,
# its stderr (one line "pelmorvian-grapher: MESSAGE", or nothing) and AFTER must hold, and no
# temporary file may be left.
check() {
  d="$W/$1"
  export d
  mkdir "$d"
  eval "$2" || fail "$1: the setup failed"
  eval "$3" 2>"$d/err"
  rc=$?
  [ "$rc" -eq "$4" ] || fail "$1: exit code $rc, not $4"
  if [ -z "$5" ]; then
    [ ! -s "$d/err" ] || fail "$1: stderr has: $(cat "$d/err")"
  else
    message="$(eval "echo \"pelmorvian-grapher: $5\"")"
    if [ "$(cat "$d/err")" != "$message" ] || [ "$(wc -l <"$d/err")" -ne 1 ]; then
      fail "$1: stderr is not '$message': $(cat "$d/err")"
    fi
  fi
  eval "$6" || fail "$1: not so after: $6"
  left="$(find "$d" -name '.*.??????')"
  [ -z "$left" ] || fail "$1: temporary files left: $left"
}

check "closed stdout" '' 'private_dev "$P" --headless --keys "" --text /dev/stdout >&-' \
  1 '/dev/stdout: Bad file descriptor' '[ "$(cat "$d/dev")" = "$standard_dev" ]'
check "appending stdout" 'echo first >"$d/log"' \
  'private_dev "$P" --headless --keys "$K" --text /dev/stdout >>"$d/log" &&
   private_dev "$P" --headless --keys "$K" --text /dev/stdout >>"$d/log"' \
  0 '' '{ echo first; cat "$W/text.ref" "$W/text.ref"; } | cmp -s - "$d/log" && [ "$(cat "$d/dev")" = "$standard_dev" ]'
check "two outputs to stdout" '' \
  'private_dev "$P" --headless --keys "$K" --text /dev/stdout --tones /dev/stdout >"$d/log"' \
  0 '' 'cat "$W/text.ref" "$W/tones.ref" | cmp -s - "$d/log"'
check "fifo without reader" 'mkfifo "$d/fifo"' 'timed timeout 10 "$P" --headless --keys "" --text "$d/fifo"' \
  1 '$d/fifo: No such device or address' '[ -p "$d/fifo" ] && [ "$(cat "$d/took")" -le 5 ]'
check "fifo with reader" 'mkfifo "$d/fifo" && { timeout 10 cat "$d/fifo" >"$d/got" & }' \
  'timeout 10 "$P" --headless --keys "$K" --text "$d/fifo"' \
  0 '' 'wait && cmp -s "$W/text.ref" "$d/got"'
for way in '' $without_proc; do
  check "owner and mode kept${way:+ $way}" \
    'echo old >"$d/owned" && chown nobody:nogroup "$d/owned" && chmod 640 "$d/owned"' \
    "$way"' "$P" --headless --keys "$K" --text "$d/owned"' \
    0 '' '[ "$(stat -c "%U:%G %a %h" "$d/owned")" = "nobody:nogroup 640 1" ] && cmp -s "$W/text.ref" "$d/owned"'
done
check "hard links" 'echo old >"$d/one" && ln "$d/one" "$d/two"' '"$P" --headless --keys "$K" --text "$d/two"' \
  0 '' '[ "$(stat -c "%i %h" "$d/one")" = "$(stat -c "%i %h" "$d/two")" ] && cmp -s "$W/text.ref" "$d/one"'
check "dangling link" 'ln -s sub/made "$d/link" && mkdir "$d/sub"' '"$P" --headless --keys "$K" --text "$d/link"' \
  0 '' '[ "$(readlink "$d/link")" = sub/made ] && cmp -s "$W/text.ref" "$d/sub/made"'
check "4095-byte path" 'long_path >"$d/name"' '"$P" --headless --keys "$K" --text "$(cat "$d/name")"' \
  0 '' '[ "$(wc -c <"$d/name")" -eq 4096 ] && cmp -s "$W/text.ref" "$(cat "$d/name")"'
check "not a directory" 'echo old >"$d/exist.txt"' '"$P" --headless --keys "$K" --text "$d/exist.txt/"' \
  1 '$d/exist.txt/: Not a directory' '[ "$(cat "$d/exist.txt")" = old ]'

# 100 runs killed at random moments over a whole run's time, half of them without /proc (named
# temporary files from the start): each output is either missing or whole, and no temporary file
# is left.
d="$W/killed"
mkdir "$d"
"$P" --headless --keys "$K" --screenshot "$W/shot.ref" || fail "the reference screenshot failed"
set -- "$P" --headless --keys "$K" --screenshot "$d/shot.png" --text "$d/out.txt"
# The program itself in the background, not a subshell, so that the signal reaches it.
start() {
  if [ -n "$way" ]; then
    unshare -m sh -c 'mount -t tmpfs none /proc && exec "$@"' sh "$@" &
  else
    "$@" &
  fi
}
runs=100
[ -z "$without_proc" ] || runs=50
for way in '' $without_proc; do
  begin=$(date +%s%N)
  start "$@"
  wait $! || fail "an unkilled run${way:+ $way} failed"
  took=$(($(date +%s%N) - begin))
  awk -v took="$took" -v runs="$runs" \
    'BEGIN { srand(); for (i = 0; i < runs; i++) printf "%.6f\n", rand() * took / 1e9 }' >"$W/delays"
  while read -r delay; do
    rm -f "$d/shot.png" "$d/out.txt"
    start "$@" 2>/dev/null
    sleep "$delay"
    kill -TERM $! 2>/dev/null
    { wait $!; } 2>/dev/null
    for f in shot.png:shot.ref out.txt:text.ref; do
      [ ! -e "$d/${f%:*}" ] || cmp -s "$d/${f%:*}" "$W/${f#*:}" ||
        fail "killed after ${delay}s${way:+ $way}: ${f%:*} is not whole"
    done
  done <"$W/delays"
done
left="$(find "$d" -name '.*.??????')"
[ -z "$left" ] || fail "killed runs left temporary files: $left"

[ "$status" -eq 0 ] && echo "output paths: standard streams, links, FIFOs, owners, hard links, long paths, killed runs"
exit "$status"
