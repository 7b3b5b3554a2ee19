#!/usr/bin/env bash
# Builds the libFuzzer programs of the file readers with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs them one after another, one process each.
#
#   tools/fuzz.sh                      # every target, 600 s each
#   tools/fuzz.sh custom_stage 60      # one target, 60 s
#   tools/fuzz.sh build                # build only
#
# Targets: save_file, custom_stage, editor_map, net_packets, replay_file. Their seed inputs are tests/fuzz/corpus/<target>;
# the growing corpus lives in build-fuzz/corpus/<target>. A crash, hang or sanitizer report
# stops the run and leaves its input in build-fuzz/artifacts/<target>/: copy it into
# tests/fuzz/regressions/<target>/, where the normal suite replays it.
# Installs Debian's clang and libclang-rt-dev (for libclang_rt.fuzzer) besides the game's
# packages when they are missing. Exits non-zero when a target cannot start or finds a fault.
set -eo pipefail
cd "$(dirname "$0")/.."
. tools/setup.sh
src=$PWD
out=${BRELION_FUZZ_DIR:-$src/build-fuzz}
targets=(save_file custom_stage editor_map net_packets replay_file)
what=${1:-all}
seconds=${2:-600}

if [ -z "${CXX_FUZZ:-}" ]; then
  brelion_ensure_packages "${BRELION_BUILD_PACKAGES[@]}" clang libclang-rt-dev
fi
CXX=${CXX_FUZZ:-clang++}
command -v "$CXX" >/dev/null || { echo "fuzz.sh: $CXX not found" >&2; exit 1; }
# the version CMake hands the game: a replay names the version that recorded it, and another is refused
version=$(sed -n 's/^project(Brelion VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
flags=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all
  -DBRELION_VERSION="\"$version\"" -I"$src/game" -I"$src/editor" $(pkg-config --cflags sdl2 SDL2_mixer libenet))
libs=($(pkg-config --libs sdl2 SDL2_mixer libenet) -lGL -lGLU -lm)

# The game and editor model, instrumented for coverage; rebuilt only when a source is newer.
mkdir -p "$out/obj"
objects=()
for f in "$src"/game/*.cpp "$src/editor/editor.cpp"; do
  [ "$(basename "$f")" = entry.cpp ] && continue
  o="$out/obj/$(basename "$(dirname "$f")")_$(basename "${f%.cpp}").o"
  newest=$(ls -t "$f" "$src"/game/*.h "$src"/editor/*.h | head -n 1)
  if [ ! -e "$o" ] || [ "$newest" -nt "$o" ] || [ "$src/tools/fuzz.sh" -nt "$o" ]; then
    echo "compiling ${f#$src/}"
    "$CXX" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$f" -o "$o"
  fi
  objects+=("$o")
done
for t in "${targets[@]}"; do
  bin="$out/${t}_fuzzer"
  if [ ! -e "$bin" ] || [ -n "$(find "$src/tests/fuzz" "${objects[@]}" -newer "$bin" -print -quit)" ]; then
    echo "linking ${t}_fuzzer"
    "$CXX" "${flags[@]}" -fsanitize=fuzzer -DFUZZ_TARGET="$t" "$src/tests/fuzz/fuzzer.cpp" "${objects[@]}" \
      "${libs[@]}" -o "$bin"
  fi
done
[ "$what" = build ] && exit 0

case "$what" in
  all) run=("${targets[@]}") ;;
  save_file|custom_stage|editor_map|net_packets|replay_file) run=("$what") ;;
  *) echo "fuzz.sh: unknown target $what (save_file, custom_stage, editor_map, net_packets, replay_file, all, build)" >&2; exit 2 ;;
esac

export SDL_AUDIODRIVER=dummy
status=0
for t in "${run[@]}"; do
  dict=$src/tests/fuzz/map.dict
  [ "$t" = save_file ] && dict=$src/tests/fuzz/save_file.dict
  [ "$t" = net_packets ] && dict=$src/tests/fuzz/net_packets.dict
  [ "$t" = replay_file ] && dict=$src/tests/fuzz/replay.dict
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
  echo "== $t: $seconds s"
  # libFuzzer stops at a corpus folder that is not there; a target without regressions yet has none
  inputs=("$out/corpus/$t" "$src/tests/fuzz/corpus/$t")
  [ -d "$src/tests/fuzz/regressions/$t" ] && inputs+=("$src/tests/fuzz/regressions/$t")
  rc=0
  "$out/${t}_fuzzer" "${inputs[@]}" \
    -dict="$dict" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$t/" >"$out/$t.log" 2>&1 || rc=$?
  grep -E '^#[0-9]+[[:space:]]+INITED|^Done [0-9]+ runs|stat::|ERROR|SUMMARY|fuzz target failed|Test unit written' "$out/$t.log" || :
  # A run that never read its inputs, or that ended on anything but its time limit, fuzzed
  # nothing or found a fault; either way the whole run fails, with libFuzzer's last words.
  if [ "$rc" -ne 0 ] || ! grep -qE '^#[0-9]+[[:space:]]+INITED' "$out/$t.log" ||
     ! grep -qE '^Done [0-9]+ runs' "$out/$t.log" ||
     grep -qE 'ERROR: ([A-Za-z]+Sanitizer|libFuzzer)|runtime error:|fuzz target failed' "$out/$t.log"; then
    echo "fuzz.sh: $t FAILED (exit $rc); the whole output is in $out/$t.log" >&2
    grep -v '^stat::' "$out/$t.log" | tail -n 5 >&2
    status=1
  fi
done
exit $status
