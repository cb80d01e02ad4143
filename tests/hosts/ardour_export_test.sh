#!/usr/bin/env bash
# ardour_export.sh against a stand-in exporter that plays, attempt by attempt, what Ardour's export
# tool does: stuck before it starts exporting, hung after it started, a good export, an abort after
# the file is complete, a plain failure. Each case checks the outcome, the attempts made, what was
# said, and that no process of a stopped attempt is left.
# Usage: ardour_export_test.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The stand-in: its Nth call does the Nth word of $work/plan. It records its pid and its child's.
cat >"$work/exporter" <<'EOF'
#!/usr/bin/env bash
out="$4"
work="$(dirname "$0")"
echo $$ >>"$work/pids"
echo x >>"$work/calls"
read -r -a plan <"$work/plan"
step="${plan[$(($(wc -l <"$work/calls") - 1))]}"
echo "* Writing $out"
head -c 88 /dev/zero >"$out"
wait_forever() { sleep 600 & echo $! >>"$work/pids"; wait; }
case "$step" in
  stuck) wait_forever ;;
  hung) echo "* Exporting Audio 0.0%"; wait_forever ;;
  good) echo "* Exporting Audio 100.0%"; head -c 1000 /dev/zero >>"$out"; echo "* Done." ;;
  abort) head -c 1000 /dev/zero >>"$out"; printf '* Exporting Audio 100.0%%  \rdouble free or corruption (!prev)\n'; exit 134 ;;
  fail) echo "no session"; exit 1 ;;
esac
EOF
chmod +x "$work/exporter"

# running PID: the process exists and is no zombie (a killed child waits for the system's first
# process to reap it).
running() {
  local state
  state="$(ps -o stat= -p "$1")" && [[ "$state" != Z* ]]
}

failures=0
# plan | exit of ardour_export.sh | attempts | what its output must hold
cases=(
  "stuck stuck good|0|3|attempt 2 of session did not start exporting within 2 s"
  "stuck hung good|1|2|started exporting and did not end within 3 s (attempt 2; not retried)"
  "stuck stuck stuck good|1|3|no export of session in 3 attempts"
  "abort good|0|2|aborted at the end of attempt 1 of session (exit 134: double free or corruption (!prev)); retrying"
  "fail good|1|1|failed (exit 1)"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r plan want_rc want_calls want_text <<<"$entry"
  echo "$plan" >"$work/plan"
  rm -f "$work/calls" "$work/pids" "$work/out.wav"
  rc=0
  KORVEL_ARDOUR_EXPORTER="$work/exporter" KORVEL_EXPORT_START_LIMIT=2 KORVEL_EXPORT_LIMIT=3 \
    KORVEL_EXPORT_ATTEMPTS=3 bash "$here/ardour_export.sh" session korvel "$work/out.wav" >"$work/said" 2>&1 || rc=$?
  calls=$(wc -l <"$work/calls")
  problem=""
  [ "$rc" = "$want_rc" ] || problem+=" exit $rc, not $want_rc;"
  [ "$calls" = "$want_calls" ] || problem+=" $calls attempts, not $want_calls;"
  grep -qF "$want_text" "$work/said" || problem+=" no \"$want_text\";"
  while read -r pid; do
    if running "$pid"; then
      problem+=" process $pid left running;"
      kill -KILL "$pid"
    fi
  done <"$work/pids"
  if [ -n "$problem" ]; then
    echo "FAIL [$plan]:$problem" >&2
    cat "$work/said" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] || exit 1
echo "ardour_export_test: every case passed"
