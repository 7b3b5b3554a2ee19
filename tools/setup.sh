# Shared by run.sh and test.sh: make sure the Debian packages are there, then build.
# Sourced, not run.

BRELION_BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev libsdl2-mixer-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libenet-dev)
BRELION_TEST_PACKAGES=(xvfb xauth xdotool x11-utils imagemagick libgtest-dev libgmock-dev desktop-file-utils)

brelion_missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || printf '%s\n' "$p"
  done
}

# Installs whatever of the given packages is missing: apt-get as root, sudo
# otherwise, or prints the command to run and fails.
brelion_ensure_packages() {
  local missing
  missing=$(brelion_missing_packages "$@" | tr '\n' ' ')
  missing=${missing% }
  [ -z "$missing" ] && return 0
  echo "Installing missing packages: $missing"
  local apt="apt-get"
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      apt="sudo apt-get"
    else
      echo "Please install the missing packages first:" >&2
      echo "  apt-get update && apt-get install -y $missing" >&2
      return 1
    fi
  fi
  $apt update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $apt install -y -qq --no-install-recommends $missing || return 1
}

# brelion_build <build dir> [extra cmake args...]
brelion_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null || return 1
  cmake --build "$dir" -j "$(nproc)" || return 1
}

# brelion_install <build dir> <install folder>: the programs, sounds and launcher into the
# folder, desktop entries and icons into the user's XDG data folder.
brelion_install() {
  cmake --install "$1" --prefix "$2" >/dev/null || return 1
  if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "${XDG_DATA_HOME:-$HOME/.local/share}/applications" 2>/dev/null || true
  fi
}

# brelion_start_xvfb <screen>: starts a private X server and waits until it takes
# connections; sets DISPLAY and BRELION_XVFB_PID. The server picks its own display:
# it takes the first number whose lock and sockets are all free, so two scripts
# starting at once, or one starting while another's server is still going away,
# never end up sharing a display or holding half of one.
brelion_start_xvfb() {
  local dir i n
  dir=$(mktemp -d) || return 1
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  BRELION_XVFB_PID=$!
  for i in $(seq 200); do
    kill -0 "$BRELION_XVFB_PID" 2>/dev/null || break
    n=$(head -n 1 "$dir/display" 2>/dev/null)
    if [ -n "$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
      rm -rf "$dir"
      export DISPLAY=":$n"
      return 0
    fi
    sleep 0.1
  done
  kill "$BRELION_XVFB_PID" 2>/dev/null
  wait "$BRELION_XVFB_PID" 2>/dev/null
  rm -rf "$dir"
  echo "Could not start Xvfb" >&2
  return 1
}

# Headless running for the test suites: Mesa's software GL, SDL's dummy audio, and a
# private X server when there is no display. The server is ended when the shell exits.
# With a display there for certain, a GL test that gets no window fails instead of skipping.
brelion_headless() {
  export SDL_AUDIODRIVER=dummy
  export LIBGL_ALWAYS_SOFTWARE=1
  export BRELION_REQUIRE_GL=1
  [ -n "${DISPLAY:-}" ] && return 0
  brelion_start_xvfb 1280x1024x24 || return 1
  trap 'kill $BRELION_XVFB_PID 2>/dev/null || true' EXIT
}
