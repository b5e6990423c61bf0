#!/usr/bin/env bash
# Configures and builds both trees: build/native (platform-free code, sanitizers, fuzzer) and
# build/win32 (kestinwanpe.dll, test doubles and the tests that run under wine).
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/native -j2
# The toolchain is named when the tree is first configured; CMake keeps it, and would warn that a
# toolchain named again is not used.
toolchain=()
[ -f build/win32/CMakeCache.txt ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
cmake -S . -B build/win32 "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win32 -j2
