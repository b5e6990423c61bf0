#!/usr/bin/env bash
# Installs the packages the build and the tests need, when any is missing (as root, from Debian), and
# the system locales the language tests run wine under.
set -eu
packages=(wine wine32:i386 fonts-wine g++-mingw-w64-i686 xvfb xauth xdotool imagemagick cmake make g++ googletest
          clang libclang-rt-14-dev locales)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine takes the user's language from the Unix locale, and only from one the system has: without it,
# LANG=de_DE.UTF-8 gives English.
locales=(de_DE.UTF-8 de_CH.UTF-8 en_US.UTF-8 ru_RU.UTF-8)
generate=()
for name in "${locales[@]}"; do
    locale -a | grep -qix "$(echo "$name" | sed 's/UTF-8/utf8/')" || generate+=("$name")
done
[ ${#generate[@]} -eq 0 ] && exit 0
echo "Generating locales: ${generate[*]}"
for name in "${generate[@]}"; do
    grep -qx "$name UTF-8" /etc/locale.gen || echo "$name UTF-8" >> /etc/locale.gen
done
locale-gen >/dev/null
