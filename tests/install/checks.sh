# Sourced by the installation checks: needs, fail.

# Skips the check (status 77, which ctest reports as skipped) unless every
# tool named is on the PATH.
needs() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" > /dev/null; then
      echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)"
      exit 77
    fi
  done
}

fail() {
  echo "FAILED: $*"
  exit 1
}
