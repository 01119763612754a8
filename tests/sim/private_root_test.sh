#!/usr/bin/env bash
# Writes at the phone's fixed paths and in its /tmp must stay in the private
# root: neither the host nor the profile that the root was copied from may
# see them afterwards.
set -euo pipefail
sandbox=$1
profile=$2
probe=".private-root-probe.$$"

"$sandbox" -- /bin/sh -c "
  echo inside > /tmp/$probe &&
  echo inside > /vendor/etc/velqari/$probe &&
  mkdir -p /efs && echo inside > /efs/$probe &&
  test -s /vendor/etc/velqari/$probe"

for leaked in "/tmp/$probe" "$profile/vendor/etc/velqari/$probe" "/efs/$probe"; do
  if [[ -e "$leaked" ]]; then
    echo "write inside the sandbox reached $leaked" >&2
    rm -f "$leaked"
    exit 1
  fi
done
