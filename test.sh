#!/usr/bin/env bash
# Installs what is missing, checks that every source compiles on its own,
# then builds and runs every test twice: with AddressSanitizer and
# UndefinedBehaviorSanitizer first (build-sanitize/, where a report fails the
# run; the run windows' lifetime test also on a virtual display with the
# accessibility bridge live), then the regular build.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_deps
# The compiler cache pays back only on a second build of the same sources.
# On a machine whose cache is still empty (a new CI machine) filling it
# slows every compile of this run, for nothing the run reads back: it is
# used only once it holds something (./run.sh fills it).
if command -v ccache >/dev/null &&
  [ "$(ccache --print-stats 2>/dev/null | awk '$1 == "files_in_cache" { print $2 }')" = 0 ]; then
  export CCACHE_DISABLE=1
fi

# Every source compiles on its own, not only inside its unity batch and
# with the precompiled headers: the builds below would not show a missing
# include (scripts/check-alone.py, a syntax check of each source alone).
configure_alone_build
python3 scripts/check-alone.py build-alone

configure_sanitize_build
cmake --build build-sanitize
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# (The tests that write workbooks are left out of this build's ctest entries:
# see VELKOR_SANITIZER_SKIP in tests/CMakeLists.txt.)
(cd build-sanitize && ctest --output-on-failure -j "$(nproc)" --timeout 900)
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  dbus-run-session -- scripts/with-accessibility.sh \
  build-sanitize/tests/launch/launch_run_tests --gtest_filter='RunWindowsLifetime.*:InterfaceLineEndToEnd.*'
unset ASAN_OPTIONS UBSAN_OPTIONS

configure_build
cmake --build build
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600
