#!/usr/bin/env bash
# Configures and builds both trees: build/native (platform-free code, sanitizers, fuzzer) and
# build/win32 (kestinwanpe.dll, test doubles and the tests that run under wine).
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/native -j2
cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win32 -j2
