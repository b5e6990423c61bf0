#!/usr/bin/env bash
# The release: builds kestinwanpe.dll and the setup host from clean in a folder of its own and writes
# kestinwanpe-<version>-win32.zip with them, the setup-script example, the integrators' text and
# SHA256SUMS over the other files. The last line printed is the zip's path.
#   bash scripts/package.sh [--work DIR] [--out DIR]     (defaults: build/package, build)
# The zip depends only on the source: the build is reproducible, the members keep a fixed order and
# carry the time of the commit (or $SOURCE_DATE_EPOCH when set).
set -eu
cd "$(dirname "$0")/.."
work=build/package
out=build
while [ $# -gt 0 ]; do
    case $1 in
        --work) work=$2; shift 2 ;;
        --out) out=$2; shift 2 ;;
        *) echo "usage: $0 [--work DIR] [--out DIR]" >&2; exit 2 ;;
    esac
done
bash scripts/setup.sh

rm -rf "$work"
mkdir -p "$work" "$out"
work=$(cd "$work" && pwd)
out=$(cd "$out" && pwd)
echo "Building in $work..."
cmake -S . -B "$work/win32" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/win32" --target kestinwanpe kestin_setup_host -j2 >/dev/null

# The version, as project(VERSION) set it for the build.
version=$(sed -n 's/^#define KESTIN_VERSION "\(.*\)"$/\1/p' "$work/win32/generated/resources/version.h")
[ -n "$version" ] || { echo "no version in $work/win32/generated/resources/version.h" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}
name=kestinwanpe-$version-win32

stage=$work/stage
mkdir -p "$stage"
cp "$work/win32/kestinwanpe.dll" "$work/win32/kestin_setup_host.exe" "$stage/"
# Text files in the line ends of the system they are for.
for text in README.txt kestinwanpe-setup-example.inf; do
    sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "package/$text" >"$stage/$text"
done
files=(README.txt kestinwanpe.dll kestin_setup_host.exe kestinwanpe-setup-example.inf)
(cd "$stage" && sha256sum "${files[@]}" >SHA256SUMS)
python3 package/make_zip.py "$out/$name.zip" "$epoch" "$name" \
    "${files[@]/#/$stage/}" "$stage/SHA256SUMS"
echo "$out/$name.zip"
