#!/usr/bin/env bash
# Runs a validator on a file; exits 77 (skipped) when the validator is not installed.
# usage: validate.sh TOOL [ARGS...] FILE
set -u
tool=$1
if ! command -v "$tool" >/dev/null; then
  echo "skipped: $tool is not installed (apt-get install desktop-file-utils appstream)"
  exit 77
fi
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
# desktop-file-validate reports hints with status 0; a clean file has no output at all.
if ((status != 0)) || [[ $tool == desktop-file-validate && -n $output ]]; then
  exit 1
fi
