#!/usr/bin/env bash
# Korvel in a host nobody here wrote: Debian's Ardour 7 (its VST3 scanner, its headless Lua session
# tool and its command-line export; Qtractor is qtractor_test.sh's). scripts/setup installs it; a
# missing host is a failure, not a skip.
#
#   tests/hosts/ardour_test.sh BUILD_DIR          the whole test on BUILD_DIR's modules (about 20 s)
#   tests/hosts/ardour_test.sh --scan BUILD_DIR   only the VST3 scan (for the sanitizer build: its
#                                                 module must load inside a real host's process;
#                                                 about 5 s)
#
# Everything runs on a copy of the bundle in a private VST3 path, with a private HOME (Ardour's
# configuration, scan cache and Lua scripts) in a temporary folder. Each host process has a time
# limit, so the test is bounded: at most 26 minutes if every one ran to its limit (the scan 1 minute,
# the Lua steps 2 each, each export's five attempts 2 each, the render 1). When none hangs it
# takes about 20 s on a quiet machine and 2 minutes with every core busy four times over, and 30 s
# more for each export stopped before it started (ardour_export.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

scan_only=0
if [ "${1:-}" = "--scan" ]; then
  scan_only=1
  shift
fi
build="$(cd "${1:?usage: ardour_test.sh [--scan] BUILD_DIR}" && pwd)"
bundle="$build/Korvel.vst3"

fail() {
  echo "ardour test: FAILED: $*" >&2
  exit 1
}

scanner=/usr/lib/ardour7/ardour-vst3-scanner
for tool in ardour7-lua ardour7-export "$scanner" python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done
[ -d "$bundle" ] || fail "no $bundle"

# KORVEL_HOST_TEST_KEEP=1 keeps the work folder, KORVEL_HOST_TEST_KEEP=failure only when the test
# fails (scripts/test), to examine what the hosts wrote; its path is printed.
work="$(mktemp -d)"
leave_work() {
  local rc=$?
  if [ -n "${KORVEL_HOST_TEST_KEEP:-}" ] && { [ "$rc" != 0 ] || [ "$KORVEL_HOST_TEST_KEEP" != failure ]; }; then
    echo "ardour test: files kept in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap leave_work EXIT
export HOME="$work/home"
export VST3_PATH="$work/vst3"
mkdir -p "$HOME/.config/ardour7/scripts" "$VST3_PATH"
cp -r "$bundle" "$VST3_PATH/"
# Ardour takes its scan cache for stale (and then lists nothing) unless the cache is newer than the
# module by a second or more: the fresh copy gets an old time stamp.
find "$VST3_PATH" -exec touch -h -d "2020-01-01 00:00:00" {} +

# A sanitizer build's module needs its runtime loaded first in a host built without it.
sanitizer_env=()
if [ "$(nm -D "$bundle/Contents/x86_64-linux/Korvel.so" 2>/dev/null | grep -c " U __asan_")" != 0 ]; then
  sanitizer_env=(LD_PRELOAD="$(g++ -print-file-name=libasan.so)" ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
                 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
fi
sanitizer_report() { grep -E "runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer" "$1" >/dev/null; }

# ---- the VST3 scanner: one class, 2 in, 2 out, MIDI in ----
echo "== Ardour VST3 scan"
set +e
scan_limit=60
[ ${#sanitizer_env[@]} != 0 ] && scan_limit=5 # the scan takes a second; see the exit handlers below
env "${sanitizer_env[@]}" LD_LIBRARY_PATH=/usr/lib/ardour7 timeout "$scan_limit" "$scanner" -f -v "$VST3_PATH/Korvel.vst3" \
  >"$work/scan.log" 2>&1
rc=$?
set -e
if [ "$rc" = 124 ] && [ ${#sanitizer_env[@]} != 0 ] && grep -q "Saved VST3 plugin cache" "$work/scan.log"; then
  # Under the preloaded sanitizer runtime this scanner never leaves its exit handlers (a C-library
  # locale lock in a library of Ardour's own, the same with the plain module): the scan itself ended
  # with the cache saved, which is what is checked here.
  echo "the scanner saved its cache, then hung in its exit handlers as it does under the preloaded runtime; stopped"
elif [ "$rc" != 0 ]; then
  cat "$work/scan.log" >&2
  fail "the VST3 scanner did not load Korvel (exit $rc)"
fi
if sanitizer_report "$work/scan.log"; then
  cat "$work/scan.log" >&2
  fail "a sanitizer report while scanning"
fi
grep -q "Class count: 1" "$work/scan.log" || fail "the scanner did not find one class"
grep -q "Found Plugin: Korvel" "$work/scan.log" || fail "the scanner did not find Korvel"
grep -q 'n_inputs="2" n_outputs="2" n_aux_inputs="0" n_aux_outputs="0" n_midi_inputs="1"' "$work/scan.log" ||
  fail "the scanner did not see 2 inputs, 2 outputs and a MIDI input: $(grep VST3Info "$work/scan.log")"
echo "found Korvel: one class, 2 in, 2 out, MIDI in"
if [ "$scan_only" = 1 ]; then
  exit 0
fi

# ---- a session: made, saved, loaded in a new process, saved again ----
rate=48000
length=24000 # the exported range: half a second
lead=$rate   # silence before the signal in korvel-host's input, for Ardour's export pre-roll
session="$work/session"
name=korvel
cp "$here/korvel_test_signal.lua" "$HOME/.config/ardour7/scripts/"

run_session_step() { # STEP: prints the PARAM lines of the step to $work/STEP.params
  local step="$1"
  {
    printf 'SESSION_DIR = "%s"\nSESSION_NAME = "%s"\nRATE = %d\nLENGTH = %d\nSTEP = "%s"\n' \
      "$session" "$name" "$rate" "$length" "$step"
    cat "$here/ardour_session.lua"
  } >"$work/$step.lua"
  if ! timeout 120 ardour7-lua "$work/$step.lua" >"$work/$step.log" 2>&1 || ! grep -q "^DONE" "$work/$step.log"; then
    tail -n 40 "$work/$step.log" >&2
    fail "the Lua session step \"$step\" did not finish"
  fi
  grep "^PARAM " "$work/$step.log" >"$work/$step.params"
  grep -q "^PARAMS $(wc -l <"$work/$step.params")\$" "$work/$step.log" || fail "step $step: parameters missing"
}

echo "== Ardour session (Lua): Korvel inserted, parameters set, saved"
run_session_step make
# The Lua interface cannot mark a range as the session's; the saved file can.
sed -i 's/name="range1" \(.*\)flags="IsRangeMarker"/name="session" \1flags="IsSessionRange"/' "$session/$name.ardour"
grep -q 'flags="IsSessionRange"' "$session/$name.ardour" || fail "no session range in the saved session"
python3 "$here/ardour_check.py" state "$session/$name.ardour" "$work/state1.bin"
cp "$session/$name.ardour" "$work/saved1.ardour"

echo "== Ardour session loaded in a new process and saved again"
run_session_step reload
if ! diff "$work/make.params" "$work/reload.params" >"$work/params.diff"; then
  cat "$work/params.diff" >&2
  fail "parameter values read back differ after the session was loaded"
fi
echo "$(wc -l <"$work/reload.params") parameters read back equal"
python3 "$here/ardour_check.py" state "$session/$name.ardour" "$work/state2.bin"
cmp -s "$work/state1.bin" "$work/state2.bin" || fail "Korvel's saved state changed in a save, load and save"
echo "the state saved again is the same $(stat -c %s "$work/state1.bin") bytes"

# ---- exports through Korvel and with Korvel off, against korvel-host's render of the same state ----
# ardour_export.sh stops and retries an export caught in Ardour's deadlock at its start, and an abort
# in its teardown after the file is complete, and says so; the file's values are checked below
# whatever happened.
echo "== Ardour exports (through Korvel, and with Korvel switched off)"
cp -r "$session" "$work/dry-session"
sed -i 's/\(<Processor id="[0-9]*" name="Korvel" active=\)"1"/\1"0"/' "$work/dry-session/$name.ardour"
grep -q 'name="Korvel" active="0"' "$work/dry-session/$name.ardour" || fail "could not switch Korvel off in the dry session"
bash "$here/ardour_export.sh" "$session" "$name" "$work/wet.wav" || fail "no export through Korvel"
bash "$here/ardour_export.sh" "$work/dry-session" "$name" "$work/dry.wav" || fail "no export with Korvel off"

python3 "$here/ardour_check.py" signal "$work/input.wav" "$length" "$lead" "$rate"
timeout 60 "$build/korvel-host" render "$work/input.wav" "$work/render.wav" --load-state "$work/state1.bin" --tail 0 --quiet \
  --module "$build/Korvel.clap" || fail "korvel-host could not render the saved state"
python3 "$here/ardour_check.py" compare "$work/wet.wav" "$work/dry.wav" "$work/input.wav" "$work/render.wav" "$lead" ||
  fail "the export through Korvel is not what korvel-host renders"
echo "== Ardour host test passed"
