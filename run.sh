#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game from its own folder.
set -eo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
brelion_ensure_packages "${BRELION_BUILD_PACKAGES[@]}"
brelion_build build -DBRELION_TESTS=OFF
cd build/bin
exec ./brelion "$@"
