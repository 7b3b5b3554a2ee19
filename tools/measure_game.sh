#!/usr/bin/env bash
# Whole-program figures of the real game against the floor that SDL, Mesa and
# LLVM set on this machine, taken from outside as a player's machine would see
# them, under a private Xvfb with Mesa's software OpenGL. The floor is
# bench/bare_gl_reference.cpp: a window like the game's drawing one translucent
# quad a frame. The two run alternately, round after round, so that both meet
# the same load:
#
#   - process start to window mapped, and to its first drawn frame: game / bare;
#   - CPU time used over 10 s in the main menu: game / bare, and game - bare;
#   - peak resident memory after those 10 s: game - bare.
#
#   tools/measure_game.sh [rounds]     (default 5, at least 5; medians are printed)
#
# Builds into build-bench/ like tools/bench.sh (BRELION_BENCH_BUILD picks
# another folder); the start-up times come from bench/startup_bench.cpp, the
# cost of the menu field's translucent fill from bench/game_bench.cpp.
set -euo pipefail

rounds=${1:-5}
[ "$rounds" -ge 5 ] || rounds=5
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BRELION_BENCH_BUILD:-$root/build-bench}
menu_seconds=10
settle_seconds=2
title="Brelion - 3D Lightcycle Grid"
bare_title="bare GL reference"
# The menu's orbit sees the field's faces as one to two full-window layers of
# translucent fill a frame (0.5-1.05 million pixels at 960 x 544), at 60 frames a second.
fill_layers=1.5
frames_per_second=60

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRELION_BENCH=ON -DBRELION_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target brelion sounds startup_bench bare_gl_reference game_bench >/dev/null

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

load() { cut -d' ' -f1-3 /proc/loadavg; }
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# range: "lowest-highest" of the numbers on standard input
range() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }

# startup <benchmark>: "first_frame_ms mapped_ms" of one start, watched through the X server.
startup() {
  "$build/startup_bench" --benchmark_filter="^$1/" --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="\"$1/" 'index($1, name) == 1 { printf "%.1f %.1f", $3, $NF; found = 1 } END { if (!found) print "-1 -1" }'
}

ticks_per_second=$(getconf CLK_TCK)
# menu <program> <window title>: "cpu_seconds peak_rss_mb" over $menu_seconds after start-up settled.
menu() {
  local program=$1 name=$2 hwm_kb before after
  workdir=$(mktemp -d)
  cp "$build"/bin/*.wav "$workdir"/
  (cd "$workdir" && exec "$program") >/dev/null 2>&1 &
  game_pid=$!
  if ! timeout 30 xdotool search --sync --onlyvisible --name "^$name\$" >/dev/null 2>&1; then
    echo "$name: the window never appeared" >&2
    exit 1
  fi
  sleep "$settle_seconds"
  before=$(cut -d' ' -f14,15 "/proc/$game_pid/stat")
  sleep "$menu_seconds"
  after=$(cut -d' ' -f14,15 "/proc/$game_pid/stat")
  hwm_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status")
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=
  rm -rf "$workdir"
  workdir=
  awk -v b="$before" -v a="$after" -v hz="$ticks_per_second" -v k="$hwm_kb" \
    'BEGIN { split(b, x, " "); split(a, y, " "); printf "%.2f %.1f", (y[1] + y[2] - x[1] - x[2]) / hz, k / 1024 }'
}

echo "$(nproc) cores; $rounds rounds, game and bare window alternately"
printf '%-6s %-16s %21s %21s %17s %17s\n' round "load average" "mapped ms game/bare" "frame ms game/bare" "CPU s game/bare" "RSS MB game/bare"
declare -a r_mapped r_frame r_cpu r_cpu_extra r_rss_extra a_mapped a_frame a_cpu a_rss b_mapped b_frame b_cpu b_rss
for round in $(seq "$rounds"); do
  round_load=$(load)
  read -r g_frame g_mapped <<<"$(startup BM_Startup_ToFirstFrame)"
  read -r b_frame_ms b_mapped_ms <<<"$(startup BM_Startup_BareReference)"
  read -r g_cpu g_rss <<<"$(menu "$build/bin/brelion" "$title")"
  read -r b_cpu_s b_rss_mb <<<"$(menu "$build/bare_gl_reference" "$bare_title")"
  printf '%-6s %-16s %10s %10s %10s %10s %8s %8s %8s %8s\n' "$round" "$round_load" "$g_mapped" "$b_mapped_ms" \
    "$g_frame" "$b_frame_ms" "$g_cpu" "$b_cpu_s" "$g_rss" "$b_rss_mb"
  r_mapped+=("$(calc %.3f "$g_mapped / $b_mapped_ms")")
  r_frame+=("$(calc %.3f "$g_frame / $b_frame_ms")")
  r_cpu+=("$(calc %.2f "$g_cpu / ($b_cpu_s > 0 ? $b_cpu_s : 0.01)")")
  r_cpu_extra+=("$(calc %+.2f "$g_cpu - $b_cpu_s")")
  r_rss_extra+=("$(calc %+.1f "$g_rss - $b_rss_mb")")
  a_mapped+=("$g_mapped"); a_frame+=("$g_frame"); a_cpu+=("$g_cpu"); a_rss+=("$g_rss")
  b_mapped+=("$b_mapped_ms"); b_frame+=("$b_frame_ms"); b_cpu+=("$b_cpu_s"); b_rss+=("$b_rss_mb")
done

# What one full-window layer of the field's translucent colour costs a frame
# here in CPU time, summed over the rasteriser's threads (its wall time would
# count a layer filled by two threads at once only half).
layers_csv=$(DISPLAY=$DISPLAY "$build/game_bench" --benchmark_filter='BM_Reference_TranslucentLayers/[01]$' \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null || true)
layer_ms() {
  awk -F, -v name="\"BM_Reference_TranslucentLayers/$1_median\"" '
    /^name,/ { for (i = 1; i <= NF; i++) if ($i == "\"process_cpu_ms\"" || $i == "process_cpu_ms") col = i }
    $1 == name && col { print $col }' <<<"$layers_csv"
}
layer_cost=$(calc %.2f "$(layer_ms 1) - $(layer_ms 0)")
fill_s=$(calc %.2f "$layer_cost * $fill_layers * $frames_per_second * $menu_seconds / 1000")

m() { printf '%s\n' "$@" | median; }
rng() { printf '%s\n' "$@" | range; }
bare_cpu=$(m "${b_cpu[@]}")
cpu_allowed=$(calc %.2f "$fill_s + 0.5")

echo
echo "load average at the end: $(load)"
echo "field's translucent fill: ${layer_cost} ms of CPU a full-window layer (BM_Reference_TranslucentLayers process_cpu_ms, median of 3);"
echo "  $fill_layers layers a frame at $frames_per_second frames a second: $fill_s s of CPU per ${menu_seconds} s"
echo
printf '%-40s %14s %16s %18s %18s\n' "figure (median of $rounds rounds)" "game vs bare" "target" "game (range)" "bare (range)"
verdict() { awk "BEGIN { print ($1) ? \"met\" : \"MISSED\" }"; }
mapped=$(m "${r_mapped[@]}"); frame=$(m "${r_frame[@]}"); cpu_extra=$(m "${r_cpu_extra[@]}"); rss_extra=$(m "${r_rss_extra[@]}")
printf '%-40s %12s x %14s x %18s %18s %s\n' "start to window mapped (ms)" "$mapped" "<= 1.15" "$(rng "${a_mapped[@]}")" "$(rng "${b_mapped[@]}")" "$(verdict "$mapped <= 1.15")"
printf '%-40s %12s x %14s x %18s %18s %s\n' "start to first drawn frame (ms)" "$frame" "<= 1.3" "$(rng "${a_frame[@]}")" "$(rng "${b_frame[@]}")" "$(verdict "$frame <= 1.3")"
printf '%-40s %+12s MB %13s MB %18s %18s %s\n' "peak resident memory (MB)" "$rss_extra" "<= +15" "$(rng "${a_rss[@]}")" "$(rng "${b_rss[@]}")" "$(verdict "$rss_extra <= 15")"
printf '%-40s %+12s s %14s s %18s %18s %s\n' "CPU over ${menu_seconds} s in the main menu (s)" "$cpu_extra" "<= +$cpu_allowed" "$(rng "${a_cpu[@]}")" "$(rng "${b_cpu[@]}")" "$(verdict "$cpu_extra <= $cpu_allowed")"
printf '%-40s %12s x\n' "  (the same CPU as a ratio)" "$(m "${r_cpu[@]}")"
echo "(bare CPU median $bare_cpu s; CPU target: bare + the fill's $fill_s s + 0.5 s)"
