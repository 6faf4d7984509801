#!/bin/sh
# make install into a temporary prefix, then the package (whose staging CPack records under /usr),
# then make uninstall: the prefix is as it was and a file of the package's name outside it stays.
# make uninstall refuses, removing nothing, without a record and with one that names a path outside
# its prefix or a file a Debian package owns.
set -eu
source_dir="$1"
build="$2"
# In a mount namespace of its own, where /usr is read-only and the system folders the test puts
# files in are tmpfs.
if [ "${PELMORVIAN_UNINSTALL_NS:-}" != 1 ]; then
  exec unshare -rm env PELMORVIAN_UNINSTALL_NS=1 sh "$0" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
uninstall() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$source_dir" uninstall INSTALL_RECORD="$1"
}
tree() {
  (cd "$1" && find . | sort)
}

prefix="$work/prefix"
record="$work/record.txt"
mkdir "$prefix"
mount --bind /usr /usr
mount -o remount,bind,ro /usr
mount -t tmpfs tmpfs /usr/share/doc
sentinel=/usr/share/doc/pelmorvian-grapher/README.md
mkdir -p "${sentinel%/*}"
echo "a package's file" >"$sentinel"
before="$(tree "$prefix")"

cmake -DACTION=install -DBUILD_DIR="$build" -DPREFIX="$prefix" -DRECORD="$record" \
  -P "$source_dir/cmake/TrackedInstall.cmake" >"$work/install.log" 2>&1 ||
  fail "make install failed: $(tail -5 "$work/install.log")"
[ -x "$prefix/bin/pelmorvian-grapher" ] || fail "nothing installed"
stray="$(grep -v -e "^prefix $prefix\$" -e "^file $prefix/" -e "^dir $prefix/" "$record" || true)"
[ -z "$stray" ] || fail "the record names paths outside the prefix: $stray"
(cd "$build" && cpack -B "$work/out") >"$work/cpack.log" 2>&1 || fail "cpack failed: $(tail -5 "$work/cpack.log")"
uninstall "$record" >"$work/uninstall.log" 2>&1 || fail "make uninstall failed: $(tail -5 "$work/uninstall.log")"
[ -f "$sentinel" ] || fail "make uninstall removed $sentinel, outside the prefix"
after="$(tree "$prefix")"
[ "$before" = "$after" ] || fail "the prefix is not as before the install: $after"
[ ! -e "$record" ] || fail "make uninstall left its record"

# Refusals: name, the record, the file that must stay, what make uninstall says.
mkdir -p "$prefix/bin"
ln -s "$work" "$prefix/link"
echo keep >"$work/outside.txt"
mount -t tmpfs tmpfs /etc/dpkg
echo "# keep" >/etc/dpkg/dpkg.cfg
while IFS='|' read -r name body victim says; do
  case_record="$work/$name.txt"
  [ -z "$body" ] || printf '%b' "$body" >"$case_record"
  rc=0
  uninstall "$case_record" >"$work/$name.log" 2>&1 || rc=$?
  [ "$rc" -ne 0 ] || fail "$name: make uninstall exits 0"
  # CMake wraps its message at a width, which a long TMPDIR moves: the words are read joined.
  tr -s ' \n' '  ' <"$work/$name.log" | grep -q "$says" || fail "$name: make uninstall does not say \"$says\": $(cat "$work/$name.log")"
  [ -f "$victim" ] || fail "$name: make uninstall removed $victim"
done <<EOF
none||$work/outside.txt|Nothing to uninstall
outside|prefix $prefix\nfile $work/outside.txt\n|$work/outside.txt|outside its prefix
dot-dot|prefix $prefix\nfile $prefix/bin/../../outside.txt\n|$work/outside.txt|outside its prefix
symlink|prefix $prefix\nfile $prefix/link/outside.txt\n|$work/outside.txt|outside its prefix
packaged|prefix /etc/dpkg\nfile /etc/dpkg/dpkg.cfg\n|/etc/dpkg/dpkg.cfg|Debian packages own
EOF
echo "make uninstall after make package: the prefix is as before, nothing outside it touched; refusals hold"
