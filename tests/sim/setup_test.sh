#!/usr/bin/env bash
# scripts/setup on a machine where it cannot install: it names the one
# apt-get line to run and fails; FI_SETUP=0 skips it. The machine is faked
# on PATH (nothing installed, no root, no sudo); nothing is installed here.
set -euo pipefail
setup=$1

fail() { echo "$*" >&2; exit 1; }
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\nexit 1\n' > "$fake/dpkg-query"
printf '#!/bin/sh\necho 1000\n' > "$fake/id"
chmod +x "$fake/dpkg-query" "$fake/id"
ln -s "$(command -v grep)" "$fake/grep"

status=0
err=$(PATH=$fake "$BASH" "$setup" 2>&1) || status=$?
[[ $status -eq 1 ]] || fail "setup exits $status when it cannot install"
line=$(grep '^  sudo apt-get install' <<<"$err") || fail "no apt-get line in: $err"
[[ $line == *" cmake "* && $line == *" python3-serial "* ]] || fail "apt-get line lacks packages: $line"

out=$(FI_SETUP=0 PATH=$fake "$BASH" "$setup" 2>&1) || fail "FI_SETUP=0 fails: $out"
[[ -z $out ]] || fail "FI_SETUP=0 still checks: $out"
