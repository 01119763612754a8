#!/usr/bin/env bash
# The scripts' --help, and FI_JOBS refused by name unless it is a whole
# number above 0. They run from a copy of scripts/ with no tree around it,
# so a script that got past its checks fails at its first cmake: nothing is
# built, installed or started here.
set -euo pipefail
scripts=$1

fail() { echo "$*" >&2; exit 1; }
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
cp -r "$scripts" "$top/scripts"
export FI_SETUP=0
unset FI_BUILD FI_JOBS

run() {  # run SCRIPT ARGS...: sets status, out, err
  status=0
  out=$("$BASH" "$top/scripts/$1" "${@:2}" 2>"$top/err") || status=$?
  err=$(<"$top/err")
}

# Each prints its own lines; those whose arguments go to ctest add ctest's.
for s in setup test test-tsan test-busy fuzz check-exports bench; do
  run "$s" --help
  [[ $status -eq 0 ]] || fail "$s --help exits $status: $err"
  [[ $out == *"scripts/$s "* ]] || fail "$s --help does not show its usage: $out"
done
for s in test test-tsan test-busy; do
  run "$s" -R Some --help
  [[ $status -eq 0 && $out == *"ctest's options:"*"--output-junit"* ]] ||
    fail "$s --help does not add ctest's options: $out"
  [[ ${out%%"ctest's options:"*} == *"scripts/$s "* ]] || fail "$s: its own lines come after ctest's"
done
run setup --no-such-option
[[ $status -eq 2 ]] || fail "setup takes a wrong argument (exit $status)"

for s in sim test test-tsan test-busy fuzz check-exports bench; do
  for jobs in 0 00 -1 abc 1.5 "4 " " "; do
    status=0
    err=$(FI_JOBS=$jobs "$BASH" "$top/scripts/$s" 2>&1 >/dev/null) || status=$?
    [[ $status -eq 2 ]] || fail "$s with FI_JOBS='$jobs' exits $status: $err"
    [[ $err == "$s: FI_JOBS is the number of build and test jobs, a whole number above 0, not '$jobs'" ]] ||
      fail "$s with FI_JOBS='$jobs' says: $err"
  done
  # A good count passes: the script goes on to its build, which finds no tree.
  for jobs in 3 08 ""; do
    status=0
    err=$(FI_JOBS=$jobs "$BASH" "$top/scripts/$s" 2>&1 >/dev/null) || status=$?
    [[ $status -ne 2 && $err != *FI_JOBS* ]] || fail "$s refuses FI_JOBS='$jobs': $err"
  done
done
