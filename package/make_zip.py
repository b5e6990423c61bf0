#!/usr/bin/env python3
"""Writes a zip whose bytes depend only on the files given, their order and one time.

    make_zip.py OUTPUT.zip EPOCH FOLDER FILE...

Each FILE is stored as FOLDER/<its name>, in the order given, deflated at level 9, dated EPOCH (seconds
since 1970, taken as UTC; a zip time holds even seconds from 1980 on), with Unix mode 755 for .exe and
.dll files and 644 for the others. Nothing of the machine, the user, the folder or the clock gets in.
"""
import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    output, epoch, folder, files = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # not before 1980-01-01, the first zip time
    with zipfile.ZipFile(output + ".new", "w") as archive:
        for path in files:
            name = os.path.basename(path)
            member = zipfile.ZipInfo(folder + "/" + name, date_time=stamp)
            member.compress_type = zipfile.ZIP_DEFLATED
            member.create_system = 3  # Unix, so that the mode below is read as one
            mode = 0o755 if name.lower().endswith((".exe", ".dll")) else 0o644
            member.external_attr = (0o100000 | mode) << 16
            with open(path, "rb") as f:
                archive.writestr(member, f.read(), compresslevel=9)
    os.replace(output + ".new", output)


if __name__ == "__main__":
    main()
