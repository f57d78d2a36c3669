#!/usr/bin/env bash
# Platform conventions of both programs: --version and --help on standard output with status 0,
# usage errors on standard error with status 2, and lcdtest without a display: one line, status 1.
# usage: conventions.sh LCDTOOL LCDTEST|"" VERSION
set -u
lcdtool=$1 lcdtest=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Runs a program with no display in the environment; sets status, out and err.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
  status=$?
  out=$(<"$scratch/out")
  err=$(<"$scratch/err")
}
expect_answer() {  # expect_answer STATUS_WANTED OUT_PREFIX ARGS...: an answer on stdout only
  local want=$1 prefix=$2
  shift 2
  run "$@"
  [[ $status == "$want" && $out == "$prefix"* && -z $err ]] ||
    fail "'$*': status $status, stdout '${out:0:60}', stderr '${err:0:60}'"
}
expect_usage_error() {  # one message and where help is, on stderr only, status 2
  run "$@"
  [[ $status == 2 && -z $out && $err == "lcdtool: "*$'\n'"Try 'lcdtool "*"--help'." && $err != *usage:* ]] ||
    fail "'$*' is no usage error: status $status, stdout '${out:0:60}', stderr '${err:0:60}'"
}

expect_answer 0 "lcdtool $version" "$lcdtool" --version
[[ $out == "lcdtool $version" ]] || fail "lcdtool --version printed '$out'"
expect_answer 0 "usage: lcdtool" "$lcdtool" --help
expect_answer 0 "usage: lcdtool" "$lcdtool" -h
expect_usage_error "$lcdtool"
expect_usage_error "$lcdtool" no-such-command

# Every command the main help lists answers its own --help.
mapfile -t commands < <("$lcdtool" --help | sed -n 's/^  \([a-z]\+\) .*/\1/p' | sort -u)
((${#commands[@]} >= 6)) || fail "lcdtool --help lists only: ${commands[*]}"
for command in "${commands[@]}"; do
  expect_answer 0 "usage: lcdtool $command" "$lcdtool" "$command" --help
done

# A wrong argument of each kind a command can get.
declare -A misuse=(
  [trace]="--no-such-option -" [play]="--no-such-option -" [port]="--no-such-option"
  [show]="--no-such-option -" [diagnose]="--fault no-such-fault -" [check]="a.zip b.zip" [catalogue]="a.zip b.zip" [list]="" [extract]="a.zip"
)
for command in "${commands[@]}"; do
  [[ -v misuse[$command] ]] || { fail "no misuse case for '$command'"; continue; }
  read -ra words <<<"${misuse[$command]}"
  expect_usage_error "$lcdtool" "$command" "${words[@]}"
done

if [[ -n $lcdtest ]]; then
  expect_answer 0 "lcdtest $version" "$lcdtest" --version
  [[ $out == "lcdtest $version" ]] || fail "lcdtest --version printed '$out'"
  expect_answer 0 "usage: lcdtest" "$lcdtest" --help
  run "$lcdtest" --prot /dev/parport1
  [[ $status == 2 && -z $out && $err == "lcdtest: unknown option '--prot'"$'\n'"Try 'lcdtest --help'." ]] ||
    fail "lcdtest with a mistyped option: status $status, stdout '$out', stderr '$err'"
  run "$lcdtest"
  [[ $status == 1 && -z $out && $err == "lcdtest: "* && $err != *$'\n'* ]] ||
    fail "lcdtest without a display: status $status, stdout '$out', stderr '$err'"
fi
exit $failed
