#!/bin/sh
# The Debian package: built by CPack, clean for lintian (no errors, no warnings), its program and
# window module hardened as Debian's own, and once installed its program shows its version and runs
# headless.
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
rc=0
# lintian leaves a file of its own (mldbm-elf-*) in TMPDIR: here, in the test's folder.
TMPDIR="$work" lintian --fail-on error,warning --tag-display-limit 0 --display-info --pedantic "$deb" >"$work/lintian.log" 2>&1 || rc=$?
grep -v 'running with root privileges' "$work/lintian.log" | sed 's/^/  lintian: /'
[ "$rc" -eq 0 ] || fail "lintian reports errors or warnings, or cannot run"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "the package's dependencies were not worked out"
# It says whether it holds the web page (built where emscripten is), never promising a missing one.
if dpkg-deb -c "$deb" | grep -q 'usr/share/pelmorvian-grapher/web/index.html$'; then
  dpkg-deb -f "$deb" Description | grep -q 'runs in a web page: its files are in' || fail "the package hides its web page"
else
  dpkg-deb -f "$deb" Description | grep -q 'web page of the same program is not included' ||
    fail "the package promises a web page it does not hold"
fi
# Installed by dpkg into a root of the test's own.
mkdir -p "$work/root/var/lib/dpkg/info" "$work/root/var/lib/dpkg/updates"
: >"$work/root/var/lib/dpkg/status"
dpkg --root="$work/root" --log=/dev/null --force-not-root --force-depends --unpack "$deb" >"$work/dpkg.log" 2>&1 ||
  fail "dpkg cannot install the package: $(tail -5 "$work/dpkg.log")"
dpkg --root="$work/root" -s pelmorvian-grapher 2>/dev/null | grep -q '^Status: install ok unpacked' ||
  fail "dpkg does not list the package as installed"
program="$work/root/usr/bin/pelmorvian-grapher"
# An optimised build is hardened; a sanitizer's keeps its own flags. Control flow protection is not
# asked for: Debian 12's C library start files carry no CET marking, so no program linked with them
# has it, Debian's own neither.
cache="$build/CMakeCache.txt"
hardened=no
if grep -Eq '^CMAKE_BUILD_TYPE:STRING=(Release|RelWithDebInfo|MinSizeRel)$' "$cache" &&
  ! grep -Eq '^(PELMORVIAN_SANITIZE:BOOL=ON|PELMORVIAN_FUZZ:BOOL=ON|PELMORVIAN_HARDEN:BOOL=OFF)$' "$cache"; then
  hardened=yes
  binaries="$program $(find "$work/root/usr" -name '*.so' -type f)"
  # shellcheck disable=SC2086
  hardening-check --nocfprotection $binaries >"$work/hardening.log" 2>&1 ||
    fail "hardening-check fails: $(cat "$work/hardening.log")"
fi
"$program" --version | head -n 1 | grep -qx "pelmorvian-grapher $version" || fail "--version does not say $version"
"$program" --headless --keys '{F1}sin{Enter}1{Enter}360{Enter}0,0{Enter}3{Enter}' --text "$work/shot.txt" ||
  fail "the packaged program does not run headless"
sed -n 3p "$work/shot.txt" | grep -q '^  SIN' || fail "the headless run did not set up the sine"
echo "package $(basename "$deb"): lintian clean of errors and warnings, hardened: $hardened, runs headless"
