#!/usr/bin/env bash
# The manual pages render without a warning at 80 columns and document what the programs offer.
# usage: man_pages.sh LCDTOOL_PAGE LCDTEST_PAGE VERSION LCDTOOL
set -u
lcdtool=$4
if ! command -v groff >/dev/null || ! command -v preconv >/dev/null; then
  echo "skipped: groff is not installed"
  exit 77
fi
failed=0
fail() { echo "FAILED: $*"; failed=1; }

for page in "$1" "$2"; do
  warnings=$(preconv "$page" | groff -t -man -Tutf8 -rLL=78n -ww -z 2>&1)
  [[ -z $warnings ]] || fail "$page renders with warnings: $warnings"
  grep -q "^\.TH .* \"lcdtest $3\"" "$page" || fail "$page does not carry version $3"
done

# Every command, every option and every exit status appear in lcdtool(1).
# The page as a reader sees it, without overstrike, its lines joined.
render() { preconv "$1" | groff -t -man -Tutf8 -rLL=200n 2>/dev/null | sed 's/.\x08//g'; }
flat() { tr -s ' \n' '  '; }

lcdtool_text=$(render "$1")
for word in trace play port show diagnose check catalogue list extract --fault --list --robust \
            --base --module --clear --port --proc --dev --size --rom --wiring --bus-ns --png --strict \
            --help --version LC_ALL LANG "modprobe ppdev" "usermod -aG lp" /dev/port nStrobe "SCRIPT FORMAT" \
            "MODULE LIBRARY"; do
  flat <<<"$lcdtool_text" | grep -qF -- "$word" || fail "lcdtool(1) does not mention '$word'"
done
# And every option a command's own help names.
for command in $("$lcdtool" --help | sed -n 's/^  \([a-z]\+\) .*/\1/p' | sort -u); do
  for option in $("$lcdtool" "$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    flat <<<"$lcdtool_text" | grep -qF -- "$option" || fail "lcdtool(1) does not mention $command's '$option'"
  done
done
for status in 0 1 2 3; do
  grep -qE "^ +$status +[^ ]" <<<"$lcdtool_text" || fail "lcdtool(1) does not explain exit status $status"
done
lcdtest_text=$(render "$2")
for word in --port --help --version DISPLAY WAYLAND_DISPLAY LC_ALL "modprobe ppdev" "usermod -aG lp" nStrobe; do
  flat <<<"$lcdtest_text" | grep -qF -- "$word" || fail "lcdtest(1) does not mention '$word'"
done
exit $failed
