#!/usr/bin/env bash
# Installs what is missing, then runs each check once:
#   regular build     the program as shipped and its tests (build/);
#   sanitizer build   the program and its tests with AddressSanitizer and
#                     UndefinedBehaviorSanitizer, under Clang
#                     (build-sanitize/);
#   alone-check       every source compiles on its own, without the unity
#                     batches that hand it its neighbours' includes
#                     (scripts/check-alone.py, a syntax check under Clang of
#                     each source the sanitizer build did not compile alone);
#   sanitizer tests   every test there but the outside tests, where a
#                     report fails the run; the run windows' lifetime test
#                     also on a virtual display with the accessibility
#                     bridge live;
#   regular tests     every test of the regular build but the outside ones;
#   outside tests     the real program as shipped, driven on virtual
#                     displays (label "outside", regular build).
# The outside tests mostly wait on the program they drive: they start as
# soon as the regular build is done and run beside the other phases, which
# yield the processor to them (nice). At its end, or at a failure, it
# prints how long each phase took.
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

started=$(date +%s)
phases=()
phase_name=""
phase_t0=0
phase() {
  phase_end
  phase_name=$1
  phase_t0=$(date +%s)
}
phase_end() {
  if [ -n "$phase_name" ]; then
    phases+=("$(printf '%-20s %5d s' "$phase_name" $(($(date +%s) - phase_t0)))")
    phase_name=""
  fi
}
outside_pid=""
report() {
  local code=$?
  if [ -n "$phase_name" ] && [ $code -ne 0 ]; then
    phase_name="$phase_name (failed)"
  fi
  phase_end
  if [ -n "$outside_pid" ] && kill -0 "$outside_pid" 2>/dev/null; then
    kill -- -"$outside_pid" 2>/dev/null || kill "$outside_pid" 2>/dev/null || true
  fi
  echo
  echo "Time each phase took:"
  for p in "${phases[@]}"; do
    echo "  $p"
  done
  printf '  %-20s %5d s\n' "in all" $(($(date +%s) - started))
}
trap report EXIT

phase "regular build"
configure_build
cmake --build build

# The outside tests take turns on their virtual displays, each driving the
# real program for one to four minutes, mostly waiting on it: they run in
# the background from here on, beside the sanitizer build and tests.
rm -f build/outside-tests.time
set -m
(
  t0=$(date +%s)
  code=0
  (cd build && ctest -L outside --output-on-failure --timeout 1800) || code=$?
  echo $(($(date +%s) - t0)) >build/outside-tests.time
  exit $code
) >build/outside-tests.log 2>&1 &
outside_pid=$!
set +m

phase "sanitizer build"
configure_sanitize_build
nice -n 10 cmake --build build-sanitize

# The sources the sanitizer build compiled on their own (alone, or first in
# their unity batch) are not checked again.
phase "alone-check"
configure_alone_build
nice -n 10 python3 scripts/check-alone.py build-alone --built build-sanitize

phase "sanitizer tests"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1
# The reports' backtraces name functions and lines (llvm-16's symbolizer).
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# (The tests that write workbooks are left out of this build's ctest entries:
# see VELKOR_SANITIZER_SKIP in tests/CMakeLists.txt.)
(cd build-sanitize && nice -n 10 ctest --output-on-failure -j "$(nproc)" --timeout 900 -LE outside)
# (Its display is sought from :200 up, away from the outside tests' :99 up.)
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  nice -n 10 xvfb-run -a -n 200 -s "-screen 0 1024x768x24 -nolisten tcp" \
  dbus-run-session -- scripts/with-accessibility.sh \
  build-sanitize/tests/launch/launch_run_tests --gtest_filter='RunWindowsLifetime.*:InterfaceLineEndToEnd.*'
unset ASAN_OPTIONS UBSAN_OPTIONS ASAN_SYMBOLIZER_PATH

phase "regular tests"
(cd build && nice -n 10 ctest --output-on-failure -j "$(nproc)" --timeout 600 -LE outside)

phase "waiting for the outside tests"
outside_code=0
wait "$outside_pid" || outside_code=$?
outside_pid=""
phase_end
phases+=("$(printf '%-20s %5d s  (begun after the regular build, beside the phases after it)' "outside tests" \
  "$(cat build/outside-tests.time 2>/dev/null || echo 0)")")
echo "The outside tests (build/outside-tests.log):"
cat build/outside-tests.log
exit "$outside_code"
