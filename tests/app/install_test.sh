#!/bin/sh
# cmake --install puts the binary, the man page, the desktop entry and the icon under the prefix.
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/pelmorvian-grapher share/man/man1/pelmorvian-grapher.1.gz \
  share/applications/org.pelmorvian.FunctionGrapher.desktop share/icons/hicolor/scalable/apps/org.pelmorvian.FunctionGrapher.svg; do
  [ -f "$prefix/$f" ] || { echo "FAIL: $f is not installed" >&2; exit 1; }
done
[ -x "$prefix/bin/pelmorvian-grapher" ] || { echo "FAIL: the binary is not executable" >&2; exit 1; }
"$prefix/bin/pelmorvian-grapher" --version >/dev/null
grep -q '^Exec=pelmorvian-grapher$' "$prefix/share/applications/org.pelmorvian.FunctionGrapher.desktop"
echo "installed: binary, man page, desktop entry, icon"
