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

# A display of our own, so nothing drawn here mixes with anybody's screen.
xvfb_pid=
for n in $(seq 300 399); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do
      xdpyinfo >/dev/null 2>&1 && break
      sleep 0.1
    done
    break
  fi
done
if [ -z "$xvfb_pid" ] || ! xdpyinfo >/dev/null 2>&1; then
  echo "could not start Xvfb" >&2
  exit 1
fi
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true' EXIT

export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
export BRELION_BIN_DIR="$build/bin"

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
status=0
for b in "${benches[@]}"; do
  echo "== $b"
  "$build/$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@" || status=1
done
exit $status
