#!/usr/bin/env bash
# Installs into a throw-away HOME, plays through the launcher from elsewhere, checks the
# menu entries, and uninstalls.
. "$BRELION_SOURCE_DIR/tests/e2e/lib.sh"
. "$BRELION_SOURCE_DIR/tools/setup.sh"
set -u
fail() { echo "FAIL: $*" >&2; e2e_stop_x; exit 1; }

home=$(mktemp -d)
export HOME=$home
unset XDG_DATA_HOME
prefix=$HOME/.local/opt/brelion
apps=$HOME/.local/share/applications
icons=$HOME/.local/share/icons/hicolor/scalable/apps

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

# Start the installed game through its launcher from an unrelated directory.
e2e_start_x || fail "no X server"
elsewhere=$(mktemp -d)
cd "$elsewhere"
"$prefix/brelion-launcher" >"$home/out.txt" 2>&1 &
pid=$!
win=$(e2e_wait_window "Brelion - 3D Lightcycle Grid") || { kill $pid 2>/dev/null; cat "$home/out.txt" >&2; fail "no game window"; }
sleep 1
xdotool key --window "$win" Escape
e2e_wait_exit $pid; status=$?
[ $status -ne 124 ] || { kill $pid; fail "game did not quit on Escape"; }
[ $status -eq 0 ] || { cat "$home/out.txt"; fail "exit status $status"; }
[ -f "$prefix/brelion_save.txt" ] || fail "no save file in the install folder"
[ ! -e "$elsewhere/brelion_save.txt" ] || fail "save file written into the caller's directory"
e2e_stop_x

# Uninstall keeps the player's files; --purge removes them and the folder.
echo "custom" > "$prefix/map.txt"
"$prefix/uninstall.sh" >/dev/null || fail "uninstall failed"
[ -f "$prefix/brelion_save.txt" ] && [ -f "$prefix/map.txt" ] || fail "uninstall removed the player's files"
left=$(cd "$prefix" && ls -A | sort | tr '\n' ' ')
[ "$left" = "brelion_save.txt map.txt " ] || fail "uninstall left: $left"
# the desktop database cache is shared and only refreshed, never ours to remove
leftover=$(find "$HOME/.local/share" -type f ! -name mimeinfo.cache)
[ -z "$leftover" ] || fail "uninstall left: $leftover"
brelion_install "$BRELION_BUILD_DIR" "$prefix" || fail "reinstall failed"
"$prefix/uninstall.sh" --purge >/dev/null || fail "purge failed"
[ ! -e "$prefix" ] || fail "purge left $prefix"
rm -rf "$home" "$elsewhere"
echo "install test passed"
