#!/bin/sh
# The Debian package: built by CPack, clean for lintian (no errors), and once installed its program
# shows its version and runs headless.
set -u
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
(cd "$build" && cpack -B "$work/out" >"$work/cpack.log" 2>&1) || fail "cpack failed: $(tail -5 "$work/cpack.log")"
deb="$work/out/pelmorvian-grapher_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no package $deb"
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/  lintian: /'
grep -q '^E:' "$work/lintian.log" && fail "lintian reports errors"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "the package's dependencies were not worked out"
# Installed by dpkg into a root of the test's own (its maintainer scripts, ldconfig, are for the
# system's root and are not run here).
mkdir -p "$work/root/var/lib/dpkg/info" "$work/root/var/lib/dpkg/updates"
: >"$work/root/var/lib/dpkg/status"
dpkg --root="$work/root" --log=/dev/null --force-not-root --force-depends --unpack "$deb" >"$work/dpkg.log" 2>&1 ||
  fail "dpkg cannot install the package: $(tail -5 "$work/dpkg.log")"
dpkg --root="$work/root" -s pelmorvian-grapher 2>/dev/null | grep -q '^Status: install ok unpacked' ||
  fail "dpkg does not list the package as installed"
program="$work/root/usr/bin/pelmorvian-grapher"
"$program" --version | head -n 1 | grep -qx "pelmorvian-grapher $version" || fail "--version does not say $version"
"$program" --headless --keys '{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}' --text "$work/shot.txt" ||
  fail "the packaged program does not run headless"
sed -n 3p "$work/shot.txt" | grep -q '^  SIN' || fail "the headless run did not set up the sine"
echo "package $(basename "$deb"): lintian clean of errors, runs headless"
