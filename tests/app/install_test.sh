#!/bin/sh
# cmake --install puts the binary, the man page, the desktop entry and the icons (the SVG, and
# 8-bit RGBA PNGs at the theme's sizes) under the prefix, and with the window its module in the
# library folder, where the installed program finds it: a headless run works from the prefix, and
# without a display the window fails in one line of its own (not for want of its module).
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/pelmorvian-grapher share/man/man1/pelmorvian-grapher.1.gz \
  share/applications/org.pelmorvian.FunctionGrapher.desktop share/icons/hicolor/scalable/apps/org.pelmorvian.FunctionGrapher.svg; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
binary="$prefix/bin/pelmorvian-grapher"
[ -x "$binary" ] || fail "the binary is not executable"
"$binary" --version >/dev/null
grep -q '^Exec=pelmorvian-grapher$' "$prefix/share/applications/org.pelmorvian.FunctionGrapher.desktop"

for size in 16 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/org.pelmorvian.FunctionGrapher.png"
  [ -f "$png" ] || fail "the ${size}x${size} icon is not installed"
  # The PNG signature and IHDR: width and height (big-endian), bit depth 8, colour type 6 (RGBA).
  # shellcheck disable=SC2005,SC2046
  header="$(echo $(od -An -v -tu1 -N26 "$png"))"
  side="0 0 $((size / 256)) $((size % 256))"
  [ "$header" = "137 80 78 71 13 10 26 10 0 0 0 13 73 72 68 82 $side $side 8 6" ] ||
    fail "the ${size}x${size} icon is not an 8-bit RGBA PNG of that size: $header"
done

"$binary" --headless --keys '{F9}' --screenshot "$prefix/shot.png" || fail "the installed headless run failed"
[ -s "$prefix/shot.png" ] || fail "the installed headless run wrote no screenshot"

if grep -q '^PELMORVIAN_WINDOW:BOOL=ON$' "$build/CMakeCache.txt"; then
  libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")"
  module="$prefix/${libdir:-lib}/pelmorvian-grapher/libpelmorvian-window.so"
  [ -f "$module" ] || fail "the window module is not installed as $module"
  [ -z "$(find "$prefix/bin" -name '*.so*')" ] || fail "a library is installed in bin/"
  rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$binary" --mute >/dev/null 2>"$prefix/window.err" || rc=$?
  [ "$rc" -eq 1 ] || fail "without a display the installed window exits with $rc, not 1"
  [ "$(wc -l <"$prefix/window.err")" -eq 1 ] || fail "without a display stderr is not one line: $(cat "$prefix/window.err")"
  grep -q '^pelmorvian-grapher: no display available' "$prefix/window.err" ||
    fail "the installed window does not load its module: $(cat "$prefix/window.err")"
  echo "installed: binary, window module, man page, desktop entry, icons; headless runs, the window finds its module"
else
  echo "installed: binary, man page, desktop entry, icons; headless runs"
fi
