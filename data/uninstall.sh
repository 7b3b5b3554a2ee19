#!/bin/sh
# Removes what the installer put on this machine: the files listed in the manifest beside
# this script and the folders the install made, and nothing else. The save file and map.txt
# stay unless --purge is given; a later --purge (through ./run.sh, which runs this script
# from the sources once the installed copy is gone) removes them and the folders then.
set -u
here=${BRELION_UNINSTALL_DIR:-$(dirname "$(readlink -f "$0")")}
manifest="$here/install_manifest.txt"
made_dirs="$here/install_dirs.txt"
save="$here/brelion_save.txt"
map="$here/map.txt"
purge=0
[ "${1:-}" = "--purge" ] && purge=1

if [ ! -f "$manifest" ]; then
  if [ ! -e "$save" ] && [ ! -e "$map" ]; then
    echo "Nothing to uninstall: $manifest is missing." >&2
    exit 1
  fi
  if [ "$purge" -eq 0 ]; then
    echo "Brelion is not installed in $here; it still holds your save file or map.txt (--purge removes them)." >&2
    exit 1
  fi
fi

remove() {
  if [ -e "$1" ] || [ -L "$1" ]; then
    rm -f -- "$1" && echo "Removed $1"
  fi
}

if [ -f "$manifest" ]; then
  while IFS= read -r file; do
    [ -n "$file" ] && remove "$file"
  done < "$manifest"
  rm -f -- "$manifest"
fi
if [ "$purge" -eq 1 ]; then
  remove "$save"
  remove "$map"
fi

rm -f -- "$here/uninstall.sh"
kept=""
[ -e "$save" ] && kept="your save file"
[ -e "$map" ] && kept="${kept:+$kept and }map.txt"
if [ -n "$kept" ]; then
  # The list of made folders stays for the --purge that may follow.
  echo "Kept $here (it still holds $kept)"
else
  if [ -f "$made_dirs" ]; then
    list=$(cat "$made_dirs")
    rm -f -- "$made_dirs"
    printf '%s\n' "$list" | while IFS= read -r dir; do
      [ -n "$dir" ] && [ -d "$dir" ] || continue
      # A menu folder the install made holds at most the desktop database's cache besides.
      [ "$(ls -A "$dir")" = "mimeinfo.cache" ] && rm -f -- "$dir/mimeinfo.cache"
      rmdir -- "$dir" 2>/dev/null && echo "Removed $dir/"
    done
  else
    rmdir -- "$here" 2>/dev/null
  fi
fi
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
if [ -d "$apps" ] && command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$apps" 2>/dev/null || true
fi
exit 0
