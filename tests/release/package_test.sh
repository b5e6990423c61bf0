#!/usr/bin/env bash
# The release is reproducible: scripts/package.sh run twice, from clean, in two scratch folders of
# different names and under two time zones, builds byte-identical kestinwanpe.dll and
# kestin_setup_host.exe (with no trace of either folder in them) and writes the same zip bytes, dated
# by the commit; the unpacked zip holds the files in their fixed order, with their modes and the text
# files' CRLF line ends, and passes its own SHA256SUMS. A third run with SOURCE_DATE_EPOCH set dates
# every member by it and changes nothing else. The second run's umask gives the files it writes no
# rights for group and others: the members' modes must not come from the files on disk.
set -u
cd "$(dirname "$0")/../.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

first=$scratch/first
second=$scratch/a-second-folder-with-a-longer-name
dated=$scratch/dated
# package RUN-FOLDER UMASK [VARIABLE=VALUE...]: the release of this commit, built in RUN-FOLDER.
package() {
    local run=$1 mask=$2
    shift 2
    zip=$(umask "$mask" && env -u SOURCE_DATE_EPOCH "$@" bash scripts/package.sh --work "$run/work" --out "$run" |
          tail -n 1)
    [ -f "$zip" ] || { fail "package.sh printed no zip: '$zip'"; exit 1; }
    echo "$run: $(basename "$zip") $(sha256sum <"$zip" | cut -c1-16)"
}
package "$first" 022 TZ=UTC
package "$second" 077 TZ=JST-9
package "$dated" 022 TZ=UTC SOURCE_DATE_EPOCH=1700000000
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

# Dates, modes and line ends as the zip records them; the dated zip differs only in its dates.
python3 - "$first/$name" "$dated/$name" "$(git log -1 --format=%ct)" <<'PY' || fail "the members' dates, modes or line ends"
import sys, time, zipfile
first, dated, commit = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2]), int(sys.argv[3])
ok = True
def check(condition, what):
    global ok
    if not condition:
        print("FAILED:", what)
        ok = False
for archive, epoch in ((first, commit), (dated, 1700000000)):
    expected = time.gmtime(epoch)[:5] + (time.gmtime(epoch)[5] // 2 * 2,)
    for member in archive.infolist():
        check(member.date_time == expected, "%s dated %s, not %s" % (member.filename, member.date_time, expected))
for member in first.infolist():
    mode = (member.external_attr >> 16) & 0o777
    executable = member.filename.lower().endswith((".dll", ".exe"))
    check(mode == (0o755 if executable else 0o644), "%s has mode %o" % (member.filename, mode))
    data = first.read(member)
    if member.filename.endswith((".txt", ".inf")):
        check(data.count(b"\n") > 0 and data.count(b"\n") == data.count(b"\r\n"),
              "%s does not end its lines with CRLF" % member.filename)
    check(data == dated.read(member.filename), "%s differs in the dated zip" % member.filename)
sys.exit(0 if ok else 1)
PY
[ "$(wc -l <"$scratch/unpacked/$folder/SHA256SUMS")" -eq 4 ] || fail "SHA256SUMS does not list the four other files"
cmp "$scratch/unpacked/$folder/kestinwanpe.dll" "$first/work/win32/kestinwanpe.dll" || fail "the zip's DLL is not the one built"

if [ $failed -ne 0 ]; then
    echo "release package test failed"
    exit 1
fi
echo "release package test passed"
