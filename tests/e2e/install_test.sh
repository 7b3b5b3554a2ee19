#!/usr/bin/env bash
# Installs into a throw-away HOME, plays through the launcher from elsewhere, checks the
# menu entries, and uninstalls: plainly (the player's files stay), then with --purge through
# run.sh once the installed uninstaller is gone, directly, into a custom prefix whose parents
# the install made, and into a folder that was there before. Every purge leaves HOME as it was.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
. "$BRELION_SOURCE_DIR/tools/setup.sh"
set -u
fail() { echo "FAIL: $*" >&2; e2e_stop_x; exit 1; }

home=$(mktemp -d)
logs=$(mktemp -d)
export HOME=$home
unset XDG_DATA_HOME
prefix=$HOME/.local/opt/brelion
apps=$HOME/.local/share/applications
icons=$HOME/.local/share/icons/hicolor/scalable/apps

# uninstall_with <output file> <command...>: runs an uninstall and checks what it says: no
# path with "/./", and "Kept" only beside a save file or map.txt that is still there.
uninstall_with() {
  local out=$1 status
  shift
  "$@" >"$out" 2>&1
  status=$?
  cat "$out"
  if grep -q '/\./' "$out"; then fail "a message shows a path with /./"; fi
  local kept
  kept=$(sed -n 's/^Kept \(.*\) (it still holds .*)$/\1/p' "$out")
  if [ -n "$kept" ] && [ ! -e "$kept/brelion_save.txt" ] && [ ! -e "$kept/map.txt" ]; then
    fail "says it kept $kept, which holds neither a save file nor map.txt"
  fi
  return $status
}
# home_is_empty: nothing the install made is left, empty folders included.
home_is_empty() {
  local left
  left=$(cd "$HOME" && find . -mindepth 1 | sort | tr '\n' ' ')
  [ -z "$left" ] || fail "$1 left: $left"
}

brelion_install "$BRELION_BUILD_DIR" "$prefix" || fail "install failed"
for f in brelion Brelion-CustomMaps brelion-launcher uninstall.sh music.wav travel.wav explosion.wav install_manifest.txt; do
  [ -e "$prefix/$f" ] || fail "$prefix/$f missing"
done
for f in "$apps/brelion.desktop" "$apps/brelion-custommaps.desktop" "$icons/brelion.svg" "$icons/brelion-custommaps.svg"; do
  [ -f "$f" ] || fail "$f missing"
done
desktop-file-validate "$apps/brelion.desktop" "$apps/brelion-custommaps.desktop" || fail "desktop entries invalid"
grep -qx "Exec=\"$prefix/brelion-launcher\"" "$apps/brelion.desktop" || fail "game entry does not start the launcher"
grep -qx "Exec=\"$prefix/Brelion-CustomMaps\"" "$apps/brelion-custommaps.desktop" || fail "editor entry does not start the editor"
# Search words are the game's own, no one else's trademarks.
if grep -i '^Keywords=.*tron' "$apps"/*.desktop; then fail "a trademark among the keywords"; fi
if grep -q '/\./' "$prefix/install_manifest.txt"; then fail "manifest paths with /./"; fi

# Start the installed game through its launcher from an unrelated directory.
e2e_start_x || fail "no X server"
elsewhere=$(mktemp -d)
cd "$elsewhere"
"$prefix/brelion-launcher" >"$logs/out.txt" 2>&1 &
pid=$!
win=$(e2e_wait_window "Brelion - 3D Lightcycle Grid") || { kill $pid 2>/dev/null; cat "$logs/out.txt" >&2; fail "no game window"; }
sleep 1
xdotool key --window "$win" Escape
sleep 0.3
xdotool key --window "$win" Escape  # the first Escape on the main menu only asks
e2e_wait_exit $pid; status=$?
[ $status -ne 124 ] || { kill $pid; fail "game did not quit on Escape"; }
[ $status -eq 0 ] || { cat "$logs/out.txt"; fail "exit status $status"; }
[ -f "$prefix/brelion_save.txt" ] || fail "no save file in the install folder"
[ ! -e "$elsewhere/brelion_save.txt" ] || fail "save file written into the caller's directory"
e2e_stop_x
cd /

# A plain uninstall keeps the player's files, and says so.
echo "custom" > "$prefix/map.txt"
uninstall_with "$logs/plain.txt" "$prefix/uninstall.sh" || fail "uninstall failed"
grep -qx "Kept $prefix (it still holds your save file and map.txt)" "$logs/plain.txt" || fail "no word of the kept files"
[ -f "$prefix/brelion_save.txt" ] && [ -f "$prefix/map.txt" ] || fail "uninstall removed the player's files"
left=$(cd "$prefix" && ls -A | sort | tr '\n' ' ')
[ "$left" = "brelion_save.txt install_dirs.txt map.txt " ] || fail "uninstall left: $left"
# the desktop database cache is only refreshed here; it goes with the folder the install made
leftover=$(find "$HOME/.local/share" -type f ! -name mimeinfo.cache)
[ -z "$leftover" ] || fail "uninstall left: $leftover"

# Then --purge: the installed uninstaller is gone, run.sh still finds and removes the rest.
uninstall_with "$logs/later-purge.txt" "$BRELION_SOURCE_DIR/run.sh" uninstall --purge || fail "a later purge failed"
grep -qx "Removed $prefix/brelion_save.txt" "$logs/later-purge.txt" || fail "the later purge kept the save file"
if grep -q '^Kept' "$logs/later-purge.txt"; then fail "the later purge says it kept something"; fi
home_is_empty "a purge after a plain uninstall"
"$BRELION_SOURCE_DIR/run.sh" uninstall >"$logs/none.txt" 2>&1 && fail "uninstalling nothing succeeded"
grep -q "not installed" "$logs/none.txt" || fail "no word that nothing is installed"

# --purge straight away.
brelion_install "$BRELION_BUILD_DIR" "$prefix" || fail "reinstall failed"
echo "custom" > "$prefix/map.txt"
uninstall_with "$logs/purge.txt" "$prefix/uninstall.sh" --purge || fail "purge failed"
if grep -q '^Kept' "$logs/purge.txt"; then fail "the purge says it kept something"; fi
home_is_empty "a purge"

# Nothing of the player's to keep: a plain uninstall removes everything, without "Kept".
brelion_install "$BRELION_BUILD_DIR" "$prefix" || fail "third install failed"
uninstall_with "$logs/clean.txt" "$prefix/uninstall.sh" || fail "clean uninstall failed"
if grep -q '^Kept' "$logs/clean.txt"; then fail "says it kept files that were never there"; fi
home_is_empty "an uninstall with no player files"

# A custom prefix whose parents the install made, given with a "." step: all of it goes.
brelion_install "$BRELION_BUILD_DIR" "$HOME/games/./deep/brelion" || fail "install into a custom prefix failed"
echo "custom" > "$HOME/games/deep/brelion/map.txt"
uninstall_with "$logs/custom.txt" "$HOME/games/deep/brelion/uninstall.sh" || fail "custom prefix uninstall failed"
grep -qx "Kept $HOME/games/deep/brelion (it still holds map.txt)" "$logs/custom.txt" || fail "no word of the kept map.txt"
uninstall_with "$logs/custom-purge.txt" env BRELION_PREFIX="$HOME/games/deep/brelion" "$BRELION_SOURCE_DIR/run.sh" uninstall --purge ||
  fail "custom prefix purge failed"
home_is_empty "a purge of a custom prefix"

# A folder that was there before the install stays.
mkdir -p "$HOME/mine"
brelion_install "$BRELION_BUILD_DIR" "$HOME/mine" || fail "install into an existing folder failed"
uninstall_with "$logs/mine.txt" "$HOME/mine/uninstall.sh" --purge || fail "existing folder purge failed"
left=$(cd "$HOME" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./mine " ] || fail "purge of an existing folder left: $left"

rm -rf "$home" "$elsewhere" "$logs"
echo "install test passed"
