#!/usr/bin/env bash
# Starts PROGRAM as a person's session does, in a home of its own: it must come up, answer a
# second start and end cleanly at SIGTERM. Then PERSONAL (the tests' nolvea_personal_data) loads
# the personal-data module as the program does at first use, and reads the store. A sanitizer's
# report ends either otherwise and fails this. Run inside scripts/test-session.
# Usage: smoke-start.sh PROGRAM PERSONAL
set -euo pipefail
program=$1
personal=$2
home=$(mktemp -d "${TMPDIR:-/tmp}/nolvea-smoke-XXXXXX")
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
export XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Falantorix"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[General]\nhasCompletedOnboarding=true\nplaySounds=false\n' >"$XDG_CONFIG_HOME/Falantorix/Nolvea.conf"

fail() {
  echo "smoke: $1" >&2
  cat "$home/out" >&2 || true
  exit 1
}
"$program" >"$home/out" 2>&1 &
pid=$!
# Only a hang or a fault takes this long, however slow the machine.
for _ in $(seq 1200); do
  [ -S "$XDG_RUNTIME_DIR/nolvea.sock" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before it came up"
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/nolvea.sock" ] || fail "the program did not come up"
"$program" >>"$home/out" 2>&1 || fail "a second start was not answered"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "SIGTERM ended the program with status $status"

"$personal" --store-only >"$home/out" 2>&1 || fail "the personal-data module failed"
grep -q '"mapped": *true' "$home/out" || fail "the personal-data module was not loaded"
echo "smoke: the program came up and ended cleanly; its personal-data module loaded" >&2
