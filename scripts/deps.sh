# Debian 12 packages the program, its tests and its screenshots need.
# Sourced by run.sh and test.sh; installs only what is missing.
VELKOR_PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache lld
  qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite
  libxlsxwriter-dev libquazip1-qt6-dev libfreexl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation fonts-liberation2 fonts-dseg xvfb xauth xdotool x11-utils x11-apps imagemagick socat poppler-utils
  xdg-utils
  clang-16 libclang-rt-16-dev llvm-16
  python3 python3-openpyxl python3-xlwt sqlite3
  qt6-translations-l10n
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
)

# The compiler of the sanitizer build and of the check that every source
# compiles on its own; the regular build, as shipped, uses the system's.
VELKOR_CLANG=clang-16
VELKOR_CLANGXX=clang++-16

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

# The sources' own compile commands, without unity batches, with the
# precompiled headers, under Clang (build-alone/): scripts/check-alone.py
# reads them to check that every source compiles on its own, building only
# the precompiled headers. Clang instantiates a precompiled header's
# templates once, in the header, where GCC does it again for every source:
# a syntax check then costs a second or two, not six. Configured again each
# time, so that a new source is in its list.
configure_alone_build() {
  if [ -f build-alone/CMakeCache.txt ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$VELKOR_CLANGXX\$" build-alone/CMakeCache.txt; then
    rm -rf build-alone
  fi
  CC=$VELKOR_CLANG CXX=$VELKOR_CLANGXX cmake -S . -B build-alone -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVELKOR_UNITY=OFF -DVELKOR_PCH=ON >/dev/null
}

# A second build of the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/), under Clang: the windows'
# lifetimes are where crashes hide, and a second compiler reads the code
# too. Clang instantiates the precompiled headers' templates once (GCC does
# it again in every unity batch): this build takes a third of GCC's time.
# Every report ends the test that made it. Line tables (-g1) are all the
# reports' backtraces need; without optimisation (-O0) the instrumented
# sources compile in less than half the time, and the tests, whose time
# goes mostly to Qt and waits, run about as fast. The build type's own
# flags (-O2 -g) would come after these and win: only its -DNDEBUG is kept.
# Only what the tests run is built (no benchmarks, no picture programs). A
# folder configured before with another compiler is made again.
configure_sanitize_build() {
  if [ -f build-sanitize/CMakeCache.txt ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$VELKOR_CLANGXX\$" build-sanitize/CMakeCache.txt; then
    rm -rf build-sanitize
  fi
  if [ ! -f build-sanitize/build.ninja ]; then
    local flags="-O0 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all"
    CC=$VELKOR_CLANG CXX=$VELKOR_CLANGXX cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELKOR_BENCH=OFF -DVELKOR_SHOTS=OFF -DVELKOR_UNITY=ON \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO=-DNDEBUG -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-DNDEBUG \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
  fi
}
