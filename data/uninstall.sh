#!/bin/sh
# Removes what the installer put on this machine: the files listed in the manifest beside
# this script, and nothing else. The save file and map.txt stay unless --purge is given.
set -u
here=$(dirname "$(readlink -f "$0")")
manifest="$here/install_manifest.txt"
purge=0
[ "${1:-}" = "--purge" ] && purge=1
if [ ! -f "$manifest" ]; then
  echo "Nothing to uninstall: $manifest is missing." >&2
  exit 1
fi
while IFS= read -r file; do
  [ -n "$file" ] || continue
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file" && echo "Removed $file"
  fi
done < "$manifest"
rm -f -- "$manifest"
if [ "$purge" -eq 1 ]; then
  rm -f -- "$here/brelion_save.txt" "$here/map.txt"
fi
rm -f -- "$here/uninstall.sh"
rmdir -- "$here" 2>/dev/null || echo "Kept $here (it still holds your save file or map.txt)"
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "${XDG_DATA_HOME:-$HOME/.local/share}/applications" 2>/dev/null || true
fi
exit 0
