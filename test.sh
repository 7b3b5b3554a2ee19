#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite headless.
set -eo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
brelion_ensure_packages "${BRELION_BUILD_PACKAGES[@]}" "${BRELION_TEST_PACKAGES[@]}"
brelion_build build -DBRELION_TESTS=ON

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
if [ -z "${DISPLAY:-}" ]; then
  # A private X server for the tests that want one; end-to-end tests start their own.
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
  done
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

cd build
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 900 || status=$?
exit $status
