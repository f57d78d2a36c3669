#!/bin/sh
# Rebuilds tools_zip.zip and tools_7z.zip with the real zip and 7z tools from deterministic content
# (the same content tool_fixture_test.cpp regenerates), then checks them with unzip -p.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
with open("text.txt", "w", newline="") as f:
    for i in range(4000):
        f.write(f"line {i}: {i * i % 9973}\r\n")
x = 1
data = bytearray()
for _ in range(65536):
    x = (x * 1103515245 + 12345) % 2**32
    data.append(x >> 24)
open("random.bin", "wb").write(data)
open("empty.txt", "wb").close()
open("secret.txt", "w", newline="").write("Password-protected entry\r\n" * 20)
PY
mkdir folder && mv random.bin folder/
rm -f "$here/tools_zip.zip" "$here/tools_7z.zip"
TZ=UTC zip -q -X -0 "$here/tools_zip.zip" folder/ folder/random.bin
TZ=UTC zip -q -X -9 "$here/tools_zip.zip" text.txt empty.txt
TZ=UTC zip -q -X -P lcd "$here/tools_zip.zip" secret.txt
7z a -bd -tzip -mx=9 "$here/tools_7z.zip" text.txt folder empty.txt >/dev/null
for entry in folder/random.bin text.txt empty.txt; do
  unzip -p "$here/tools_zip.zip" "$entry" | cmp - "$entry"
  unzip -p "$here/tools_7z.zip" "$entry" | cmp - "$entry"
done
unzip -p -P lcd "$here/tools_zip.zip" secret.txt | cmp - secret.txt
echo "fixtures rebuilt and checked with unzip -p"
