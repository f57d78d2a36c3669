#!/bin/sh
# Rebuilds the wild_*.zip fixtures: archives as other tools write them, each showing a case the
# reader once got wrong (see README.md). Needs python3, Info-ZIP zip, bsdtar (libarchive-tools),
# 7zz (7zip) and unzip; the contents are the short texts that wild_fixture_test.cpp expects.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TZ=UTC
rm -f "$here"/wild_*.zip

# Methods the reader does not decode, written by Python's zipfile: LZMA (14) and bzip2 (12).
python3 - "$here/wild_python_methods.zip" <<'PY'
import sys, zipfile
lines = "".join(f"line {i}: {i * i % 997}\r\n" for i in range(40)).encode()
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr(zipfile.ZipInfo("stored.txt", (2024, 1, 2, 3, 4, 6)), b"stored by zipfile\r\n")
    z.writestr(zipfile.ZipInfo("lzma.txt", (2024, 1, 2, 3, 4, 6)), lines, compress_type=zipfile.ZIP_LZMA)
    z.writestr(zipfile.ZipInfo("bzip2.txt", (2024, 1, 2, 3, 4, 6)), lines, compress_type=zipfile.ZIP_BZIP2)
PY

# "\" as the separator, as some Windows tools store it (Python keeps it as given on Linux).
python3 - "$here/wild_python_backslash.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, text in [("Cat\\", b""), ("Cat\\Mod\\Mod.bmp", b"BM picture behind backslashes"),
                       ("Cat\\Mod\\Data.ini", b"script behind backslashes\r\n")]:
        z.writestr(zipfile.ZipInfo(name, (2024, 1, 2, 3, 4, 6)), text, compress_type=zipfile.ZIP_DEFLATED)
PY

# The last central record's name ends with the Zip64 locator's signature and 16 more bytes, so the
# 20 bytes in front of the end record look like a locator; the archive has no Zip64 records.
python3 - "$here/wild_python_locator_name.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr(zipfile.ZipInfo("first.txt", (2024, 1, 2, 3, 4, 6)), b"first entry\r\n")
    z.writestr(zipfile.ZipInfo("odd_PK\x06\x070123456789abcdef", (2024, 1, 2, 3, 4, 6)), b"oddly named\r\n")
PY

# Zip64 behind foreign data: Info-ZIP's forced Zip64 archive with a 1000-byte stub put in front
# without adjusting any offset (as a self-extractor built by concatenation is).
printf 'zip64 behind a stub\r\n' > piped.txt
zip -q -X -fz z64.zip piped.txt
python3 -c "import sys; sys.stdout.buffer.write(b'MZ' + b'stub' * 249 + b'..')" > stub.bin
cat stub.bin z64.zip > "$here/wild_infozip_zip64_stub.zip"

# Zero bytes between Info-ZIP's central directory and its end record, as many as its first central
# record holds: the count-back from the end record lands on the second record, and the zeros
# after it would be taken for a record of their own.
printf 'alpha\r\n' > a.txt
printf 'beta beta beta beta\r\n' > b.txt
zip -q -X plain.zip a.txt b.txt
python3 - plain.zip "$here/wild_infozip_gap_before_end.zip" <<'PY'
import sys
import struct
data = open(sys.argv[1], "rb").read()
end = data.rindex(b"PK\x05\x06")
start = struct.unpack_from("<I", data, end + 16)[0]
first = 46 + sum(struct.unpack_from("<3H", data, start + 28))
open(sys.argv[2], "wb").write(data[:end] + bytes(first) + data[end:])
PY

# bsdtar's zip writer (data descriptors, its own extra fields) and 7-Zip with LZMA (method 14).
mkdir -p tree/Cat/Mod
printf 'written by bsdtar\r\n' > tree/Cat/Mod/Data.ini
(cd tree && bsdtar --format zip -cf "$here/wild_bsdtar.zip" Cat)
python3 -c "print(''.join(f'7-zip line {i}: {i * i % 997}\r\n' for i in range(40)), end='')" > seven.txt
7zz a -bd -tzip -mm=LZMA "$here/wild_7z_lzma.zip" seven.txt a.txt >/dev/null

for f in "$here"/wild_*.zip; do unzip -tqq "$f" >/dev/null 2>&1 || echo "note: unzip -t complains about $(basename "$f")"; done
echo "wild fixtures rebuilt"
