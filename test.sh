#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite headless.
set -eo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
brelion_ensure_packages "${BRELION_BUILD_PACKAGES[@]}" "${BRELION_TEST_PACKAGES[@]}"
brelion_build build -DBRELION_TESTS=ON
brelion_headless

cd build
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 900 || status=$?
exit $status
