#!/usr/bin/env bash
# One export of an Ardour session's range to a 32-bit float WAV file with Ardour's command-line
# export tool, for ardour_test.sh.
#
#   tests/hosts/ardour_export.sh SESSION_DIR SESSION_NAME OUT.wav
#
# Exits 0 with OUT.wav written and its log in OUT.wav.log; otherwise 1, with the reason and the end of
# the log on stderr.
#
# Debian's Ardour 7.3 now and then deadlocks as an export starts, whatever plug-ins the session holds
# (its main thread waits for the butler while it holds the engine's process lock, which the butler
# waits for): the log then shows "* Writing" and never "Exporting", and the file stays a bare header.
# A good export reaches "Exporting" within a few seconds. So an attempt that has not started exporting
# within START_LIMIT seconds is stopped (its whole process group) and retried, and said so. Once it
# has started exporting it gets the full LIMIT and no retry: a plug-in that hangs in the export fails
# the test. This Ardour also now and then aborts in its export teardown after the file is complete
# (heap corruption reported by the C library, with or without Korvel in the session); that abort is
# retried too. A sanitizer report is never retried. At most ATTEMPTS attempts in all, so one call
# takes at most ATTEMPTS x LIMIT seconds (10 minutes).
#
# The environment can change (for the stand-in exporter of ardour_export_test.sh):
#   KORVEL_ARDOUR_EXPORTER   the export command (default ardour7-export; given -b float -o OUT DIR NAME)
#   KORVEL_EXPORT_START_LIMIT, KORVEL_EXPORT_LIMIT, KORVEL_EXPORT_ATTEMPTS   (default 30, 120, 5)
set -euo pipefail
dir="${1:?usage: ardour_export.sh SESSION_DIR SESSION_NAME OUT.wav}"
name="${2:?usage: ardour_export.sh SESSION_DIR SESSION_NAME OUT.wav}"
out="${3:?usage: ardour_export.sh SESSION_DIR SESSION_NAME OUT.wav}"
exporter="${KORVEL_ARDOUR_EXPORTER:-ardour7-export}"
start_limit="${KORVEL_EXPORT_START_LIMIT:-30}"
limit="${KORVEL_EXPORT_LIMIT:-120}"
attempts="${KORVEL_EXPORT_ATTEMPTS:-5}"
log="$out.log"
# The C library's heap checks as they abort: "double free or corruption (!prev)", "corrupted size vs.
# prev_size", "free(): invalid pointer", "malloc(): ...", "munmap_chunk(): invalid pointer".
heap_check='corrupt|free\(\)|malloc|munmap_chunk'

fail() {
  [ -f "$log" ] && tail -n 40 "$log" >&2
  echo "ardour export: FAILED: $*" >&2
  exit 1
}

# Milliseconds on the wall clock (the radix of EPOCHREALTIME follows the locale).
now_ms() {
  local t="${EPOCHREALTIME/[.,]/}"
  echo $((t / 1000))
}

# The running export's process group (its own session, made by setsid), stopped however this ends.
group=""
stop_group() {
  if [ -n "$group" ]; then
    kill -KILL -- "-$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
    group=""
  fi
}
trap stop_group EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for attempt in $(seq "$attempts"); do
  rm -f "$out" "$log"
  # The shell runs no job control, so the background process is no group leader and setsid makes it
  # one in place: its pid is the group's id. The tool flushes its progress lines as it prints them.
  setsid "$exporter" -b float -o "$out" "$dir" "$name" >"$log" 2>&1 </dev/null &
  group=$!
  started=0
  began=$(now_ms)
  outcome=running
  while [ "$outcome" = running ]; do
    sleep 0.2
    elapsed=$(($(now_ms) - began))
    if ! kill -0 "$group" 2>/dev/null; then
      outcome=ended
    elif [ "$started" = 0 ] && grep -q "Exporting" "$log"; then
      started=1
    elif [ "$started" = 0 ] && [ "$elapsed" -ge $((start_limit * 1000)) ]; then
      outcome=stuck
    elif [ "$elapsed" -ge $((limit * 1000)) ]; then
      outcome=hung
    fi
  done
  if [ "$outcome" != ended ]; then
    stop_group
    if [ "$outcome" = hung ]; then
      fail "the export of $dir started exporting and did not end within $limit s (attempt $attempt; not retried)"
    fi
    echo "ardour export: attempt $attempt of $dir did not start exporting within $start_limit s" \
      "(Ardour's deadlock at the start of an export); stopped and retried"
    continue
  fi
  rc=0
  wait "$group" || rc=$?
  group=""
  if grep -E "runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer" "$log" >/dev/null; then
    fail "a sanitizer report during the export of $dir"
  fi
  [ "$rc" = 0 ] && exit 0
  if [ "$rc" = 134 ] && [ -s "$out" ] && grep -q -E "$heap_check" "$log"; then
    echo "ardour export: Ardour aborted at the end of attempt $attempt of $dir" \
      "(exit 134: $(tr '\r' '\n' <"$log" | grep -m1 -E "$heap_check")); retrying"
    continue
  fi
  fail "the export of $dir failed (exit $rc)"
done
fail "no export of $dir in $attempts attempts"
