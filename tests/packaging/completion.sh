#!/usr/bin/env bash
# The bash completion of lcdtool, sourced into bash and asked as readline would ask it.
# usage: completion.sh COMPLETION_FILE LCDTOOL DATA_ZIP
set -u
source "$1"
lcdtool=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/library" "$scratch/empty"
cp "$3" "$scratch/library/data.zip"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# complete WORD...: the candidates for the last word, one per line, sorted.
complete_words() {
  COMP_WORDS=("$lcdtool" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _lcdtool
  ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort
}
expect() {  # expect "CANDIDATES (newline-separated, sorted)" WORD...
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  [[ $got == "$want" ]] || fail "completing '$*': got [${got//$'\n'/|}], want [${want//$'\n'/|}]"
}
contains() {  # contains CANDIDATE WORD...
  local want=$1
  shift
  complete_words "$@" | grep -qxF -- "$want" || fail "completing '$*' does not offer '$want'"
}

cd "$scratch/library"
for command in trace play port show diagnose check catalogue list extract --version; do contains "$command" ""; done
expect "show" sh
expect $'--rom' show --r
expect $'--size\n--strict' show --s
expect $'--port\n--proc' port --p
expect $'A00\nA02' show --rom A0
expect "--clear" trace --cl
expect "data.zip" catalogue d
expect "--jobs" check --j
expect "data.zip" check --jobs 2 d
expect "--robust" check --r
expect $'--fault' diagnose --fa
expect $'d3-d4-swapped\nd3-ground\nd3-open' diagnose --fault d3
expect $'e2-open' diagnose --fault e2

# Every command of lcdtool's help is completed, with exactly the options its own help names.
mapfile -t commands < <("$lcdtool" --help | sed -n 's/^  \([a-z]\+\) .*/\1/p' | sort -u)
for command in "${commands[@]}"; do
  want=$({ echo --help; "$lcdtool" "$command" --help | grep -oE -- '--[a-z][a-z-]*'; } | LC_ALL=C sort -u)
  expect "$want" "$command" -
done

# Module names keep their blanks, comma and backslash; the typed part may be escaped or quoted,
# and may use a slash for the backslash.
contains 'Символьные, 2 строки\16x2 синий' trace --module ''
contains 'Символьные, 4 строки\20x4 белый на чёрном' show --module ''
complete_words trace --module '' | grep -vqF '\' && fail "a module candidate without its category"
complete_words trace --module '' | grep -q '^first:' && fail "the catalogue's 'first:' line offered as a module"
expect 'Символьные, 2 строки\16x2 синий' play --module 'Символьные,\ 2\ строки\\16x2\ с'
expect 'Символьные, 4 строки\20x4 белый на чёрном' trace --module "'Символьные, 4 строки/20x4 б"
expect 'Символьные, 4 строки\16x4 синий' trace --module '"Символьные, 4 строки\\16'

cd "$scratch/empty"
expect "" trace --module ''
exit $failed
