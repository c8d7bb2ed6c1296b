# Debian 12 packages the program, its tests and its screenshots need.
# Sourced by run.sh and test.sh; installs only what is missing.
VELKOR_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite
  libxlsxwriter-dev libquazip1-qt6-dev libfreexl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation fonts-liberation2 fonts-dseg xvfb xauth xdotool x11-utils x11-apps imagemagick socat poppler-utils
  xdg-utils
  python3 python3-openpyxl python3-xlwt sqlite3
  qt6-translations-l10n
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
)

ensure_deps() {
  local missing=()
  for p in "${VELKOR_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
}

# The regular build compiles the program's sources in unity batches too
# (cmake/Unity.cmake): the headers a target's sources share are parsed
# once a batch, which is most of a fresh machine's build.
configure_build() {
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKOR_UNITY=ON
  fi
}

# The sources' own compile commands, without unity batches and without
# precompiled headers (build-alone/): scripts/check-alone.py reads them to
# check that every source compiles on its own. Only configured, never built;
# configured again each time, so that a new source is in its list.
configure_alone_build() {
  cmake -S . -B build-alone -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELKOR_UNITY=OFF -DVELKOR_PCH=OFF >/dev/null
}

# A second build of the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/): the windows' lifetimes are
# where crashes hide. Every report ends the test that made it. Line tables
# (-g1) are all the reports' backtraces need; without optimisation (-O0)
# the instrumented sources compile in less than half the time, and the
# tests, whose time goes mostly to Qt and waits, run about as fast. The
# build type's own flags (-O2 -g) would come after these and win: only its
# -DNDEBUG is kept. Only what the tests run is built (no benchmarks, no
# picture programs).
configure_sanitize_build() {
  if [ ! -f build-sanitize/build.ninja ]; then
    local flags="-O0 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all"
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR_BENCH=OFF -DVELKOR_SHOTS=OFF -DVELKOR_UNITY=ON \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO=-DNDEBUG -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-DNDEBUG \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
  fi
}
