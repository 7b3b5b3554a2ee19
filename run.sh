#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game from its own folder.
#   ./run.sh              build and play
#   ./run.sh install      build and install into ~/.local/opt/brelion with menu entries
#   ./run.sh uninstall    remove the installed game (keeps the save file and map.txt;
#                         add --purge to remove those too)
set -eo pipefail
cd "$(dirname "$0")"
. tools/setup.sh
# Absolute and without "." or ".." steps, so the messages show the folder plainly.
prefix=$(realpath -m -- "${BRELION_PREFIX:-$HOME/.local/opt/brelion}")

case "${1:-}" in
  uninstall)
    shift
    if [ -x "$prefix/uninstall.sh" ]; then
      exec "$prefix/uninstall.sh" "$@"
    fi
    # Uninstalled already, but the save file or map.txt was kept: the same script, from the
    # sources, can still purge them.
    if [ -e "$prefix/brelion_save.txt" ] || [ -e "$prefix/map.txt" ]; then
      BRELION_UNINSTALL_DIR=$prefix exec sh data/uninstall.sh "$@"
    fi
    echo "Brelion is not installed in $prefix" >&2
    exit 1
    ;;
  install)
    brelion_ensure_packages "${BRELION_BUILD_PACKAGES[@]}"
    brelion_build build -DBRELION_TESTS=OFF
    brelion_install build "$prefix"
    echo "Installed in $prefix; start it from your desktop's menu or with $prefix/brelion-launcher"
    ;;
  *)
    brelion_ensure_packages "${BRELION_BUILD_PACKAGES[@]}"
    brelion_build build -DBRELION_TESTS=OFF
    cd build/bin
    exec ./brelion "$@"
    ;;
esac
