#!/bin/sh
# The bash completion as a user meets it: an interactive bash with bash-completion on a pseudo
# terminal, Tab typed after each case's line, and the completion's COMPREPLY compared. A script
# that sets COMP_WORDS itself cannot stand in: compgen takes off one level of quoting only while
# readline completes, so escaped and quoted names would fail there however well they complete.
# Usage: completion_test.sh COMPLETION_FILE
set -u
completion="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
helpers=/usr/share/bash-completion/bash_completion
if [ ! -r "$helpers" ]; then
  echo "FAIL: $helpers is missing (Debian package bash-completion)" >&2
  exit 1
fi

work="$(mktemp -d)"
shell_pid=""
trap '[ -n "$shell_pid" ] && kill "$shell_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/home" "$work/home/my lesson"
: >"$work/home/my lesson/week 1.keys"
: >"$work/home/it's.keys"

# Each completion writes its replies, one a line, where the cases wait for them.
cat >"$work/rc" <<EOF
. $helpers
. '$completion'
_under_test() {
  _pelmorvian_grapher "\$@"
  printf '%s\n' "\${COMPREPLY[@]}" >'$work/reply.part'
  mv '$work/reply.part' '$work/reply'
}
complete -F _under_test pelmorvian-grapher
: >'$work/ready'
EOF

mkfifo "$work/keys"
cd "$work/home" || exit 1
HOME="$work/home" TERM=dumb INPUTRC=/dev/null HISTFILE=/dev/null PS1='$ ' \
  script -qfec "bash --norc --noprofile -i" /dev/null <"$work/keys" >"$work/terminal" 2>&1 &
shell_pid=$!
exec 3>"$work/keys"
printf '. %s/rc\n' "$work" >&3

# Waits up to ten seconds for the file $1.
wait_for() {
  i=0
  until [ -e "$1" ]; do
    i=$((i + 1))
    if [ "$i" -gt 200 ]; then
      echo "FAIL: no answer from the shell; its terminal:" >&2
      sed 's/^/  /' "$work/terminal" >&2
      exit 1
    fi
    sleep 0.05
  done
}
wait_for "$work/ready"

status=0
# $1 is typed after "pelmorvian-grapher ", then Tab; the further arguments are the replies expected.
check() {
  typed="$1"
  shift
  rm -f "$work/reply"
  # Ctrl+U clears the line for the next case.
  printf 'pelmorvian-grapher %s\t\025' "$typed" >&3
  wait_for "$work/reply"
  got="$(grep -v '^$' "$work/reply" | sort)"
  want="$(printf '%s\n' "$@" | grep -v '^$' | sort)"
  if [ "$got" != "$want" ]; then
    printf 'FAIL: pelmorvian-grapher %s<Tab>\n  expected: %s\n  got: %s\n' "$typed" "$want" "$got" >&2
    status=1
  fi
}

check '' --help --version --headless --keys --keys-file --screenshot --text --tones --sonify --sonify-seconds --captions \
  --check --check-answers --scale --mute --plot-rate --record --replay-delay
check '--k' --keys --keys-file
check '--so' --sonify --sonify-seconds
check '--c' --captions --check --check-answers
check '--check-answers --keys-file my\ lesson/' 'my lesson/week 1.keys'
check '--mute --t' --text --tones
check '--keys-file ' "it's.keys" 'my lesson'
check '--keys-file my\ l' 'my lesson'
check '--keys-file my\ lesson/' 'my lesson/week 1.keys'
check "--keys-file 'my lesson/w" 'my lesson/week 1.keys'
check '--keys-file "my lesson/w' 'my lesson/week 1.keys'
check "--text it\\'" "it's.keys"
check '--keys-file=' "it's.keys" 'my lesson'
check '--keys-file=my\ lesson/w' 'my lesson/week 1.keys'
# The reply keeps the ~ as typed.
# shellcheck disable=SC2088
check '--record ~/my\ l' '~/my lesson'
# shellcheck disable=SC2088
check '--screenshot ~/my\ lesson/' '~/my lesson/week 1.keys'
check '--scale 1' 1 10 11 12 13 14 15 16
check '--scale=' 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
check '--sonify-seconds ' 2 4 8
check '--sonify-seconds=' 2 4 8
check '--plot-rate '
check '--mute='
check '--keys '

printf 'exit\n' >&3
exec 3>&-
wait "$shell_pid"
shell_pid=""
[ "$status" -eq 0 ] && echo "bash completion: every case as expected"
exit "$status"
