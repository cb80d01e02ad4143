#!/usr/bin/env bash
# scripts/fuzz on stand-in targets (small shell scripts in a temporary build folder): every target
# that found a fault or whose runner was stopped from outside is named in the summary, whichever
# of them ended last, and the script stopped by a signal stops the targets it started.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
cleanup() {
  local pid
  for pid in $(cat "$work"/*.pid 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/fuzz"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A target ending well, one finding a fault, and one that waits to have its runner stopped (the
# runner is the target's parent; it starts last, so that its runner is the one waited for last).
printf '#!/bin/sh\necho "#1 DONE"\n' >"$work/fuzz/fuzz_good"
printf '#!/bin/sh\necho "==1==ERROR: a find"\nexit 1\n' >"$work/fuzz/fuzz_finds"
printf '#!/bin/sh\necho $PPID >"%s/runner.pid"\necho $$ >"%s/target.pid"\nexec sleep 60\n' "$work" "$work" \
  >"$work/fuzz/fuzz_stopped"
chmod +x "$work"/fuzz/fuzz_*

status=0
KORVEL_FUZZ_TARGETS="good finds stopped" bash "$repo/scripts/fuzz" "$work" 3 >"$work/out.txt" 2>&1 &
script=$!
for _ in $(seq 100); do
  [ -s "$work/runner.pid" ] && break
  sleep 0.1
done
[ -s "$work/runner.pid" ] || fail "the last target did not start"
kill -9 "$(cat "$work/runner.pid")"
wait "$script" || status=$?
cat "$work/out.txt"
[ "$status" = 1 ] || fail "exit status $status, not 1"
grep -q "fuzz finds found a fault" "$work/out.txt" || fail "the target that found a fault is not named"
grep -q "fuzz stopped did not end by itself" "$work/out.txt" || fail "the stopped target is not named"
grep -q "fuzz good" "$work/out.txt" || fail "the summary lacks the good target"
if grep -q "fuzz good found\|fuzz good did not" "$work/out.txt"; then fail "the good target is named as failed"; fi
kill -9 "$(cat "$work/target.pid")" 2>/dev/null || true
rm -f "$work"/*.pid

# Stopped by a signal, the script stops its targets before it ends.
for signal in TERM INT HUP; do
  # With job control the script takes SIGINT as from a terminal (not ignored as in a background job).
  set -m
  KORVEL_FUZZ_TARGETS="stopped" bash "$repo/scripts/fuzz" "$work" 1 >/dev/null 2>&1 &
  script=$!
  set +m
  for _ in $(seq 100); do
    [ -s "$work/target.pid" ] && break
    sleep 0.1
  done
  [ -s "$work/target.pid" ] || fail "the target did not start"
  target=$(cat "$work/target.pid")
  kill -s "$signal" "$script"
  wait "$script" || true
  for _ in $(seq 50); do
    kill -0 "$target" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$target" 2>/dev/null; then fail "SIG$signal left the target running"; fi
  rm -f "$work"/*.pid
done
echo "fuzz runner: every failed target named, targets stopped with the script"
