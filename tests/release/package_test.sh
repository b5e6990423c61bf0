#!/usr/bin/env bash
# The release is reproducible: scripts/package.sh run twice, from clean, in two scratch folders of
# different names, builds byte-identical kestinwanpe.dll and kestin_setup_host.exe (with no trace of
# either folder in them) and writes the same zip bytes; the unpacked zip holds the files in their fixed
# order and passes its own SHA256SUMS.
set -u
cd "$(dirname "$0")/../.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

first=$scratch/first
second=$scratch/a-second-folder-with-a-longer-name
for run in "$first" "$second"; do
    zip=$(bash scripts/package.sh --work "$run/work" --out "$run" | tail -n 1)
    [ -f "$zip" ] || { fail "package.sh printed no zip: '$zip'"; exit 1; }
    echo "$run: $(basename "$zip") $(sha256sum <"$zip" | cut -c1-16)"
done
name=$(basename "$zip")
[ "$name" = "kestinwanpe-2.3.0-win32.zip" ] || fail "the zip is named $name"

for file in kestinwanpe.dll kestin_setup_host.exe; do
    cmp "$first/work/win32/$file" "$second/work/win32/$file" || fail "$file differs between the two builds"
    for folder in "$first" "$second" "$PWD"; do
        if grep -qaF "$folder" "$second/work/win32/$file"; then
            fail "$file holds the folder $folder"
        fi
    done
done
cmp "$first/$name" "$second/$name" || fail "the two zips differ"

mkdir "$scratch/unpacked"
python3 -m zipfile -e "$second/$name" "$scratch/unpacked" || fail "the zip does not unpack"
members=$(python3 -c 'import sys, zipfile; print(" ".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$second/$name")
folder=${name%.zip}
expected="$folder/README.txt $folder/kestinwanpe.dll $folder/kestin_setup_host.exe"
expected="$expected $folder/kestinwanpe-setup-example.inf $folder/SHA256SUMS"
[ "$members" = "$expected" ] || fail "members: $members"
(cd "$scratch/unpacked/$folder" && sha256sum -c SHA256SUMS) || fail "SHA256SUMS does not check"
[ "$(wc -l <"$scratch/unpacked/$folder/SHA256SUMS")" -eq 4 ] || fail "SHA256SUMS does not list the four other files"
cmp "$scratch/unpacked/$folder/kestinwanpe.dll" "$first/work/win32/kestinwanpe.dll" || fail "the zip's DLL is not the one built"

if [ $failed -ne 0 ]; then
    echo "release package test failed"
    exit 1
fi
echo "release package test passed"
