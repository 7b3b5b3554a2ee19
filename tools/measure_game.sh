#!/usr/bin/env bash
# Whole-program figures of the real game, taken from outside as a player's
# machine would see them, under a private Xvfb with Mesa's software OpenGL:
#
#   - process start to window mapped (and to its first drawn frame);
#   - peak resident memory after 10 s in the main menu;
#   - CPU time used over 10 s in the main menu;
#   - all of these for bench/bare_gl_reference.cpp too, a bare SDL + OpenGL
#     window, as the floor that SDL, Mesa and LLVM set on this machine.
#
#   tools/measure_game.sh [runs]     (default 5; medians are printed)
#
# Builds into build-bench/ like tools/bench.sh (BRELION_BENCH_BUILD picks
# another folder); the start-up times come from bench/startup_bench.cpp.
set -euo pipefail

runs=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BRELION_BENCH_BUILD:-$root/build-bench}
menu_seconds=10
settle_seconds=2
title="Brelion - 3D Lightcycle Grid"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRELION_BENCH=ON -DBRELION_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target brelion sounds startup_bench bare_gl_reference >/dev/null

xvfb_pid=
game_pid=
workdir=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [ -n "$workdir" ] && rm -rf "$workdir"
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  return 0
}
trap cleanup EXIT

. "$root/tools/setup.sh"
brelion_start_xvfb 1280x1024x24 || exit 1
xvfb_pid=$BRELION_XVFB_PID

export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
export BRELION_BIN_DIR="$build/bin"

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $runs runs"

# Start-up, from outside: the benchmark starts the game (and the bare
# reference window) and polls the X server.
startup_csv=$("$build/startup_bench" --benchmark_repetitions="$runs" --benchmark_format=csv 2>/dev/null || true)

# startup_ms <benchmark> frame|mapped: milliseconds from its median row (a
# single run has only its own row). The first frame is the row's time, the
# window being mapped its last column, a counter.
startup_ms() {
  local suffix='_median"'
  [ "$runs" -gt 1 ] || suffix='time"'
  grep "^\"$1[^\"]*$suffix" <<<"$startup_csv" |
    awk -F, -v what="$2" 'NF > 3 { printf "%.0f", (what == "mapped" ? $NF : $3); found = 1 } END { if (!found) print "n/a" }'
}
frame_ms=$(startup_ms BM_Startup_ToFirstFrame frame)
mapped_ms=$(startup_ms BM_Startup_ToFirstFrame mapped)
bare_frame_ms=$(startup_ms BM_Startup_BareReference frame)
bare_mapped_ms=$(startup_ms BM_Startup_BareReference mapped)

ticks_per_second=$(getconf CLK_TCK)

# measure_menu <program> <window title> <label>: starts the program in a fresh
# folder holding the sounds, waits for its window, lets start-up's one-off work
# pass, then reads its CPU time over $menu_seconds and its peak resident memory.
# Appends to rss_list and cpu_list.
measure_menu() {
  local program=$1 name=$2 label=$3 hwm_kb used
  workdir=$(mktemp -d)
  cp "$build"/bin/*.wav "$workdir"/
  (cd "$workdir" && exec "$program") >/dev/null 2>&1 &
  game_pid=$!
  if ! timeout 30 xdotool search --sync --onlyvisible --name "^$name\$" >/dev/null 2>&1; then
    echo "$label: the window never appeared" >&2
    exit 1
  fi
  sleep "$settle_seconds"
  read -r -a stat_before < <(cut -d' ' -f14,15 "/proc/$game_pid/stat")
  sleep "$menu_seconds"
  read -r -a stat_after < <(cut -d' ' -f14,15 "/proc/$game_pid/stat")
  hwm_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status")
  used=$(( stat_after[0] + stat_after[1] - stat_before[0] - stat_before[1] ))
  cpu_list+=("$(awk -v t="$used" -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }')")
  rss_list+=("$(awk -v k="$hwm_kb" 'BEGIN { printf "%.1f", k / 1024 }')")
  echo "$label: peak RSS ${rss_list[-1]} MB, CPU ${cpu_list[-1]} s over ${menu_seconds} s"
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=
  rm -rf "$workdir"
  workdir=
}

# measure_runs <program> <window title> <label>: $runs measurements; leaves
# the medians in rss and cpu.
measure_runs() {
  rss_list=()
  cpu_list=()
  for run in $(seq "$runs"); do
    measure_menu "$1" "$2" "$3, run $run"
  done
  rss=$(printf '%s\n' "${rss_list[@]}" | median)
  cpu=$(printf '%s\n' "${cpu_list[@]}" | median)
}

# What SDL, Mesa and LLVM take by themselves: a window like the game's that
# draws one translucent quad a frame (bench/bare_gl_reference.cpp).
measure_runs "$build/bare_gl_reference" "bare GL reference" "reference"
bare_rss=$rss
bare_cpu=$cpu

measure_runs "$build/bin/brelion" "$title" "main menu"

printf '\n%-44s %10s %10s\n' "figure (median of $runs)" "measured" "target"
printf '%-44s %7s ms %7s ms\n' "process start to window mapped" "$mapped_ms" 200
printf '%-44s %7s ms %7s ms\n' "process start to first drawn frame" "$frame_ms" 250
printf '%-44s %7s MB %7s MB\n' "peak resident memory after ${menu_seconds} s in the menu" "$rss" 95
printf '%-44s %8s s %8s s\n' "CPU over ${menu_seconds} s in the main menu" "$cpu" 2
printf '\nreference, a bare SDL + OpenGL window drawing one quad a frame:\n'
printf '%-44s %7s ms\n' "process start to window mapped" "$bare_mapped_ms"
printf '%-44s %7s ms\n' "process start to first drawn frame" "$bare_frame_ms"
printf '%-44s %7s MB\n' "peak resident memory" "$bare_rss"
printf '%-44s %8s s\n' "CPU over ${menu_seconds} s" "$bare_cpu"
