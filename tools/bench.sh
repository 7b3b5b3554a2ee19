#!/usr/bin/env bash
# Builds the benchmarks in bench/ and runs every one of them under a private
# X server (Xvfb) with Mesa's software OpenGL, as a machine without a graphics
# card would run the game.
#
#   tools/bench.sh [Google Benchmark flags...]
#
# e.g. tools/bench.sh --benchmark_filter=Frame. Each benchmark is repeated and
# reported as mean, median and spread; the build goes to build-bench/ (set
# BRELION_BENCH_BUILD for another folder). Frames count in real time (Mesa
# rasterises on worker threads), ticks and loading in CPU time; the load
# average printed first tells how busy the machine was.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BRELION_BENCH_BUILD:-$root/build-bench}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRELION_BENCH=ON -DBRELION_TESTS=OFF >/dev/null
benches=()
for src in "$root"/bench/*.cpp; do
  benches+=("$(basename "$src" .cpp)")
done
cmake --build "$build" -j"$(nproc)" --target brelion sounds "${benches[@]}"

. "$root/tools/setup.sh"
# A display of our own, so nothing drawn here mixes with anybody's screen.
xvfb_pid=
brelion_start_xvfb 1280x1024x24 || exit 1
xvfb_pid=$BRELION_XVFB_PID
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true' EXIT

export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
export BRELION_BIN_DIR="$build/bin"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
status=0
for b in "${benches[@]}"; do
  # the bare window is the floor tools/measure_game.sh measures, not a benchmark: it runs until closed
  [ "$b" = bare_gl_reference ] && continue
  echo "== $b"
  "$build/$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@" || status=1
done
exit $status
