#!/bin/sh
# The double paths against the page's own long double, IEEE binary128 in software: the tests of
# plot/exact_double_test.cpp, plot/sample_values_test.cpp (the SIMD128 sines) and
# console/screen_exactness_test.cpp built by emscripten with the
# web build's core library and run under node. They print their surveys as the native tests do.
# Usage (after `make web`): tests/plot/exactness_on_node.sh [WEB_BUILD [FUNCTIONS]]
# FUNCTIONS is the plot surveys' size, 2 as in the native tests; the random pairs are 500000 times it.
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
web="${1:-$root/build-web}"
functions="${2:-2}"
gtest=/usr/src/googletest/googletest
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# emscripten's own tools need Debian's acorn.
export NODE_PATH=/usr/share/nodejs
compile() { em++ -std=c++20 -O3 -fexceptions -I"$root/src" -I"$root/tests" -I"$gtest/include" "$@"; }
compile -I"$gtest" -c "$gtest/src/gtest-all.cc" -o "$out/gtest-all.o"
compile -c "$gtest/src/gtest_main.cc" -o "$out/gtest_main.o"
status=0
for test in plot/exact_double_test plot/sample_values_test console/screen_exactness_test; do
  name="$(basename "$test")"
  # One file: node's fetch cannot load a .wasm by its path.
  compile -DPELMORVIAN_EXACT_DOUBLE_FUNCTIONS="$functions" "$root/tests/$test.cpp" "$out/gtest-all.o" \
    "$out/gtest_main.o" "$web/libpelmorvian_program.a" -sALLOW_MEMORY_GROWTH -sENVIRONMENT=node -sSINGLE_FILE \
    -o "$out/$name.js"
  node "$out/$name.js" || status=1
done
exit "$status"
