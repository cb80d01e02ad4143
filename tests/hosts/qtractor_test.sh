#!/usr/bin/env bash
# Korvel in Debian's Qtractor (0.9.31), a CLAP host nobody here wrote: its scan helper, then the
# program itself on a session with Korvel on a track, under a private X server and a private JACK
# server on its dummy backend. scripts/setup installs them; a missing host is a failure, not a skip.
#
#   tests/hosts/qtractor_test.sh BUILD_DIR     about 35 s, 50 s beside the other tests on a busy machine
#
# The session is opened, plays for 10 s with Korvel's editor open, is saved (Qtractor saves on
# SIGUSR1) and closed; then it is opened in a new process and saved again, and Korvel's saved state
# must be the same. Qtractor runs its audio engine only when its MIDI engine starts too, and that
# needs the ALSA sequencer, which a machine without sound hardware lacks (no /dev/snd/seq): a small
# library preloaded into Qtractor stands in for it (alsa_seq_stub.c, built here), a sequencer with no
# other clients. Everything runs with a private HOME and XDG folders (Qtractor's configuration) in a
# temporary folder. Every host process has a time limit, and each one this script started is stopped
# when it ends however it ends: at most about 5 minutes if every one ran to its limit.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: qtractor_test.sh BUILD_DIR}" && pwd)"
module="$build/Korvel.clap"

fail() {
  echo "qtractor test: FAILED: $*" >&2
  exit 1
}

qscan=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
for tool in qtractor "$qscan" jackd jack_wait jack_lsp Xvfb xdotool xwininfo python3 cc; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done
[ -f "$module" ] || fail "no $module"

# KORVEL_HOST_TEST_KEEP=1 keeps the work folder, KORVEL_HOST_TEST_KEEP=failure only when the test
# fails (scripts/test), to examine what the host wrote; its path is printed.
work="$(mktemp -d)"
pids=() # the background processes started here (each under timeout), stopped at the end
qtractor_pid=""
finish() {
  local rc=$? pid
  for pid in $qtractor_pid "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  # What a JACK client killed in a crash leaves of the private server in JACK's folder.
  [ -z "${JACK_DEFAULT_SERVER:-}" ] || rm -f /dev/shm/jack_"$JACK_DEFAULT_SERVER"_* /dev/shm/jack_sem.*_"$JACK_DEFAULT_SERVER"_*
  if [ -n "${KORVEL_HOST_TEST_KEEP:-}" ] && { [ "$rc" != 0 ] || [ "$KORVEL_HOST_TEST_KEEP" != failure ]; }; then
    echo "qtractor test: files kept in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap finish EXIT
trap 'exit 1' INT TERM HUP # stopped from outside: finish still stops what was started here
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/rncbc.org" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$work/clap" "$work/session"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$module" "$work/clap/"

# ---- the scan helper: 2 in, 2 out, MIDI in, 79 parameters, state and an editor ----
echo "== Qtractor CLAP scan"
line="$(echo "CLAP:$work/clap/Korvel.clap" | timeout 60 "$qscan" 2>"$work/qscan.log" | grep "^CLAP|Korvel|" || true)"
# type|name|audio in:out|MIDI in:out|parameters in:out|flags (GUI: an editor; EXT: it saves its
# state; RT: real-time safe)|file|index|id
IFS='|' read -r _ _ audio midi params flags _ <<<"$line"
[ "$audio" = "2:2" ] && [ "$midi" = "1:0" ] && [ "$params" = "79:0" ] && [[ ",$flags," == *,GUI,* ]] &&
  [[ ",$flags," == *,EXT,* ]] ||
  fail "Qtractor's scan gave \"$line\" (wanted 2:2 audio, 1:0 MIDI, 79 parameters, an editor and a state)"
echo "$line"

# ---- a private X server, a private JACK server and the sequencer's stand-in ----
timeout -k 5 300 Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

export JACK_DEFAULT_SERVER="korvel-qtractor-$$"
timeout -k 5 300 jackd --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
pids+=($!)
timeout 15 jack_wait -w -t 10 >/dev/null 2>&1 || { cat "$work/jackd.log" >&2; fail "jackd did not start"; }
cc -shared -fPIC -O1 -Wall -o "$work/libseqstub.so" "$here/alsa_seq_stub.c"

# ---- Qtractor ----
# Starts Qtractor on SESSION (messages to $work/STEP.messages) and waits for its window; sets
# qtractor_pid, qtractor_window and qtractor_start (when the window came).
start_qtractor() { # SESSION STEP
  local session="$1" step="$2" timeout_pid
  {
    printf '[AutoSave]\nEnabled=false\n\n'
    printf '[Options]\nDisplay\\CompletePath=false\nLogging\\MessagesLog=true\nLogging\\MessagesLogPath=%s\n\n' "$work/$step.messages"
    printf '[Plugins]\nClapPaths=%s\nOpenEditor=true\nQueryEditorType=false\n\n' "$work/clap"
    printf '[Program]\nVersion=0.9.31\n'
  } >"$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf"
  LD_PRELOAD="$work/libseqstub.so" timeout -k 5 120 qtractor "$session" >"$work/$step.log" 2>&1 &
  timeout_pid=$!
  pids+=("$timeout_pid")
  qtractor_window=""
  local deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ] && kill -0 "$timeout_pid" 2>/dev/null; do
    [ -n "$qtractor_pid" ] || qtractor_pid="$(pgrep -P "$timeout_pid" -x qtractor || true)"
    # xdotool reads the windows' WM_NAME, the title less " — Qtractor": here the session's name.
    qtractor_window="$(xdotool search --onlyvisible --name "^ksession" 2>/dev/null | head -n 1 || true)"
    [ -n "$qtractor_window" ] && break
    sleep 0.1
  done
  qtractor_start=$SECONDS
  if [ -z "$qtractor_window" ]; then
    local rc=0
    kill -0 "$timeout_pid" 2>/dev/null || wait "$timeout_pid" || rc=$?
    tail -n 30 "$work/$step.messages" >&2
    [ "$rc" = 0 ] || fail "Qtractor ended with exit status $rc while it opened the session ($step)"
    fail "Qtractor did not open $session ($step)"
  fi
  [ -n "$qtractor_pid" ] || fail "no Qtractor process under its time limit ($step)"
  if xdotool search --onlyvisible --name "^Error\|^Warning" >/dev/null 2>&1; then
    tail -n 30 "$work/$step.messages" >&2
    fail "Qtractor shows an error ($step)"
  fi
}

# Saves the session through Qtractor (SIGUSR1) and waits until the file is written whole.
save_qtractor() { # SESSION STEP
  local session="$1" step="$2" before
  before="$(stat -c %Y.%s "$session" 2>/dev/null || true)"
  kill -USR1 "$qtractor_pid"
  for _ in $(seq 100); do
    if [ "$(stat -c %Y.%s "$session")" != "$before" ] && grep -q "^</session>" "$session"; then
      cp "$session" "$work/$step.qtr"
      return 0
    fi
    sleep 0.1
  done
  fail "Qtractor did not save the session ($step)"
}

# Closes Qtractor (SIGTERM; the session is saved, so it asks nothing) and wants it to end cleanly.
quit_qtractor() { # STEP
  local step="$1" rc=0
  kill -TERM "$qtractor_pid"
  for _ in $(seq 150); do
    kill -0 "$qtractor_pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "${pids[-1]}" || rc=$?
  qtractor_pid=""
  [ "$rc" = 0 ] || { tail -n 30 "$work/$step.log" >&2; fail "Qtractor ended with exit status $rc when closed ($step)"; }
}

alive() { # STEP WHAT
  local rc=0
  kill -0 "$qtractor_pid" 2>/dev/null && return 0
  wait "${pids[-1]}" || rc=$?
  tail -n 30 "$work/$1.messages" >&2
  fail "Qtractor ended with exit status $rc $2 ($1)"
}

session="$work/session/ksession.qtr"
python3 "$here/qtractor_session.py" make "$session" "$work/clap/Korvel.clap"

echo "== Qtractor: the session opened, played for 10 s with Korvel's editor open, saved"
start_qtractor "$session" first
timeout 15 jack_lsp -c >"$work/ports" 2>/dev/null || true
grep -A1 "^Qtractor:Master/out_1\$" "$work/ports" | grep -q "^ *system:playback_1\$" ||
  { cat "$work/ports" "$work/first.messages" >&2; fail "Qtractor's audio engine is not running on JACK"; }
# Play (the transport bar's play button), then open the plug-in's editor: a double click on Korvel in
# the track's plug-in list opens its own editor where it has one, Qtractor's generic form otherwise.
# Both are where Qtractor lays them out without a saved layout, in its window's coordinates.
xdotool mousemove --window "$qtractor_window" --sync 239 77 click 1
xdotool mousemove --window "$qtractor_window" --sync 175 180 click --repeat 2 --delay 80 1
editor=""
for _ in $(seq 50); do
  editor="$(xdotool search --onlyvisible --name "^Korvel - Track 1" 2>/dev/null | head -n 1 || true)"
  [ -n "$editor" ] && break
  sleep 0.1
done
alive first "as Korvel's editor opened"
[ -n "$editor" ] || fail "no window for Korvel opened from the track's plug-in list"
# Qtractor's own widgets draw inside its windows; the editor is a window of Korvel's inside the one
# Qtractor made for it.
xwininfo -children -id "$editor" | grep -q '^ *[1-9][0-9]* child' ||
  fail "the window opened for Korvel is Qtractor's generic form, not Korvel's editor"
echo "Korvel's editor is open: $(xwininfo -id "$editor" | grep -E 'Width|Height' | tr -s ' \n' ' ')"
sleep $((10 - (SECONDS - qtractor_start) > 0 ? 10 - (SECONDS - qtractor_start) : 0))
alive first "while playing"
python3 "$here/jack_transport.py" rolling 1 2>/dev/null >"$work/transport" ||
  { cat "$work/transport" >&2; fail "the transport does not roll"; }
echo "alive after $((SECONDS - qtractor_start)) s, $(cat "$work/transport")"
save_qtractor "$session" first
quit_qtractor first
python3 "$here/qtractor_session.py" plugin "$work/first.qtr" "$work/state1.bin" "$work/params1"

echo "== Qtractor: the saved session opened in a new process and saved again"
start_qtractor "$session" second
alive second "after the session opened"
save_qtractor "$session" second
quit_qtractor second
python3 "$here/qtractor_session.py" plugin "$work/second.qtr" "$work/state2.bin" "$work/params2"
cmp -s "$work/state1.bin" "$work/state2.bin" || fail "Korvel's saved state changed in a save, open and save"
diff "$work/params1" "$work/params2" >&2 || fail "Korvel's parameter values changed in a save, open and save"
echo "the state saved again is the same $(stat -c %s "$work/state1.bin") bytes, and $(wc -l <"$work/params1") parameters"
echo "== Qtractor host test passed"
