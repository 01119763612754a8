# Sourced by the scripts: their usage is their header comment.

# The running script's comment block under its first line, without the marks.
fi_usage() { sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; }

# For the scripts whose arguments go to ctest: --help (or -h) among them
# prints the script's own lines, then ctest's, and exits.
fi_help_with_ctest() {
  local a
  for a in "$@"; do
    if [[ $a == --help || $a == -h ]]; then
      fi_usage
      echo
      echo "ctest's options:"
      ctest --help
      exit 0
    fi
  done
}
