#!/usr/bin/env bash
# The CPU that an idle editor costs: opens `korvel-host editor` on a private Xvfb, lets it settle,
# then reads the time the process's threads ran, in nanoseconds (the first field of each
# /proc/PID/task/*/schedstat, summed), over a window of wall-clock time and prints the share of one
# core. Nothing moves during the window: no pointer, no audio.
#
#   bench/idle_editor_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 30)
#
# Also prints the X server's own CPU over the same window (the images it is sent to copy). Compare
# builds with several interleaved runs each, pinned to one core (taskset -c N).
set -euo pipefail

build_dir="${1:-build}"
seconds="${2:-30}"
settle=3
host="$build_dir/korvel-host"
module="$build_dir/Korvel.clap"
[ -x "$host" ] || { echo "no $host: build the korvel-host target first" >&2; exit 1; }
[ -e "$module" ] || { echo "no $module: build the Korvel_clap target first" >&2; exit 1; }

xvfb_pid=""
host_pid=""
cleanup()
{
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  return 0
}
trap cleanup EXIT

display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"
rm -f "$display_file"

# The editor's preferences and presets go to a throwaway data home.
data_home="$(mktemp -d)"
XDG_DATA_HOME="$data_home" XDG_CONFIG_HOME="$data_home" "$host" editor "$module" >/dev/null &
host_pid=$!
sleep "$settle"
kill -0 "$host_pid" 2>/dev/null || { echo "korvel-host editor did not stay up" >&2; exit 1; }

# Nanoseconds on a CPU, summed over the process's threads (threads that ended before the window
# are left out on both sides alike).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'; }

host_before="$(cpu_ns "$host_pid")"
xvfb_before="$(cpu_ns "$xvfb_pid")"
start_ns="$(date +%s%N)"
sleep "$seconds"
end_ns="$(date +%s%N)"
host_after="$(cpu_ns "$host_pid")"
xvfb_after="$(cpu_ns "$xvfb_pid")"
rm -rf "$data_home"

awk -v h0="$host_before" -v h1="$host_after" -v x0="$xvfb_before" -v x1="$xvfb_after" \
    -v t0="$start_ns" -v t1="$end_ns" 'BEGIN {
  wall = (t1 - t0) / 1e9
  printf "idle editor over %.1f s: korvel-host %.3f %% of a core (%.1f ms on a CPU), Xvfb %.3f %%\n",
         wall, 100 * (h1 - h0) / 1e9 / wall, (h1 - h0) / 1e6, 100 * (x1 - x0) / 1e9 / wall
}'
