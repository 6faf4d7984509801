#!/bin/sh
# The desktop entry and the AppStream metainfo pass their validators with nothing to report, and
# both carry the version the build was made with; the entry names the icon and the window class
# by the application's id, which the window sets.
set -u
source_dir="$1"
build="$2"
version="$3"
id=org.pelmorvian.FunctionGrapher
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

out=$(desktop-file-validate "$source_dir/data/$id.desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$out" ] || fail "desktop-file-validate reports: $out"

out=$(appstreamcli validate --no-net --explain "$build/$id.metainfo.xml" 2>&1) || fail "appstreamcli validate failed: $out"
echo "$out" | grep -qE '^[EW]:' && fail "appstreamcli reports errors or warnings: $out"

grep -q "<release version=\"$version\"" "$build/$id.metainfo.xml" || fail "the metainfo's release is not $version"
grep -q "^\.TH .*\"pelmorvian-grapher $version\"" "$build/pelmorvian-grapher.1" || fail "the man page is not for $version"
grep -q "^Icon=$id\$" "$source_dir/data/$id.desktop" || fail "the desktop entry's icon is not $id"
grep -q "^StartupWMClass=$id\$" "$source_dir/data/$id.desktop" || fail "the desktop entry's window class is not $id"
[ "$status" -eq 0 ] && echo "desktop entry and metainfo valid, version $version"
exit "$status"
