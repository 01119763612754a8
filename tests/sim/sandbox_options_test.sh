#!/usr/bin/env bash
# The sandbox's own options, and the phone root it names: from the host,
# SIM_PHONE_ROOT leads into the running phone's private root.
set -euo pipefail
sandbox=$1

fail() { echo "$*" >&2; exit 1; }

out=$("$sandbox" --help) || fail "--help exits $?"
[[ $out == usage:* ]] || fail "--help prints no usage: $out"
status=0
err=$("$sandbox" --no-such-option -- true 2>&1 >/dev/null) || status=$?
[[ $status -eq 2 ]] || fail "a wrong option exits $status, not 2"
[[ $err == *usage:* ]] || fail "a wrong option prints no usage: $err"

# The phone names its root, then waits on a pipe in its /tmp that only the
# host can fill, through that root.
coproc phone { "$sandbox" -- /bin/sh -c \
  'mkfifo /tmp/from-host && echo "$SIM_PHONE_ROOT" && read -r word < /tmp/from-host && echo "$word"'; }
read -r -t 20 root <&"${phone[0]}" || fail "no phone root printed"
[[ $root == /proc/*/root/* ]] || fail "phone root $root is no /proc/<pid>/root path"
[[ $(cat "$root/sim/properties/ro.product.model") == P1 ]] || fail "$root holds no phone"
echo reached > "$root/tmp/from-host"
read -r -t 20 word <&"${phone[0]}" || fail "the phone did not hear the host"
[[ $word == reached ]] || fail "the phone heard $word"
wait "$phone_PID"
