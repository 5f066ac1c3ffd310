# Sourced by the test scripts: `stage NAME` says on standard error how long the whole run has
# taken when stage NAME ended, so that a slow run shows where its minutes went.
: "${NOLVEA_RUN_STARTED:=$(date +%s)}"
export NOLVEA_RUN_STARTED
stage() {
  local s=$(($(date +%s) - NOLVEA_RUN_STARTED))
  printf 'stage: %s done after %d min %02d s\n' "$1" $((s / 60)) $((s % 60)) >&2
}
