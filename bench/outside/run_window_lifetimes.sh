#!/bin/sh
# The run windows' lifetimes as an operator strains them with the mouse while
# an assistive tool reads every window, many times over: each scenario of
# tests/outside/repeat_and_leave.py
# ATTEMPTS times (default 50), a new process each attempt, on a virtual
# display of 1024x768 with the accessibility bus up and a client reading
# every window. Freed memory is filled with a pattern, so that a read of a
# deleted object fails at once. Prints a line per attempt and, per scenario,
# "attempts N crashes C failures F" (goal: no crash, no failure). Not run by
# CI: about an hour for the three scenarios with the defaults. The same
# scenarios under valgrind's memcheck: memcheck_window_lifetimes.sh.
#
#   ONLY=repeat-leave bench/outside/run_window_lifetimes.sh ...  runs one scenario.
#
#   bench/outside/run_window_lifetimes.sh [BUILD_DIR] [ATTEMPTS]
set -u
BUILD=${1:-build}
ATTEMPTS=${2:-50}
HERE=$(cd "$(dirname "$0")/../../tests/outside" && pwd)
export GLIBC_TUNABLES=glibc.malloc.perturb=165
run() {
  echo "== $*"
  /usr/bin/python3 "$HERE/repeat_and_leave.py" --build "$BUILD" --attempts "$ATTEMPTS" "$@" \
    2>&1 | grep --line-buffered -v '^dbus-daemon\|SpiRegistry' || true
}
want() { [ -z "${ONLY:-}" ] || [ "$ONLY" = "$1" ]; }
want repeat-leave && run --scenario repeat-leave --lanes 10
want windows && run --scenario windows --lanes 6 --model "Korvat INTERFACE"
want practice && run --scenario practice --lanes 6 --practice
