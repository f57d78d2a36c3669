#!/usr/bin/env python3
# Writes unzip_expected.txt: for every entry of every fixture, in central directory order, what
# `unzip -p` (UnZip 6.00) writes for it, in hex. Run after the fixtures change; the extraction
# test compares the reader's output with these bytes.
import glob, os, subprocess, zipfile

here = os.path.dirname(os.path.abspath(__file__))
lines = []
# tools_*.zip are checked against their regenerated sources instead.
for path in sorted(p for p in glob.glob(os.path.join(here, "*.zip")) if not os.path.basename(p).startswith("tools_")):
    name = os.path.basename(path)
    with zipfile.ZipFile(path) as z:
        for index, info in enumerate(z.infolist()):
            raw = info.filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
            if raw.endswith(b"/"):
                data = b""  # unzip -p writes nothing for a folder
            else:
                args = [b"unzip", b"-p"]
                if info.flag_bits & 1:
                    args += [b"-P", b"lcd"]
                data = subprocess.run(args + [path.encode(), raw], check=True, capture_output=True).stdout
            lines.append(f"{name}\t{index}\t{data.hex()}")
with open(os.path.join(here, "unzip_expected.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
print(f"{len(lines)} entries")
