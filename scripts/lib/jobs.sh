# Sourced by the scripts that build or run tests: fi_jobs NAME prints the
# job count FI_JOBS asks for (default: the core count). make and ctest take
# a word or 0 for no limit at all, so anything but a whole number above 0
# is refused here, by name, before any work starts.
fi_jobs() {
  local jobs=${FI_JOBS:-$(nproc)}
  if ! [[ $jobs =~ ^[0-9]+$ ]] || (( 10#$jobs == 0 )); then
    echo "$1: FI_JOBS is the number of build and test jobs, a whole number above 0, not '$jobs'" >&2
    return 2
  fi
  echo $((10#$jobs))
}
