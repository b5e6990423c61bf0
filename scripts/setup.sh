#!/usr/bin/env bash
# Installs the packages the build and the tests need, when any is missing (as root, from Debian).
set -eu
packages=(wine wine32:i386 fonts-wine g++-mingw-w64-i686 xvfb xauth xdotool imagemagick cmake make g++ googletest
          clang libclang-rt-14-dev)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
