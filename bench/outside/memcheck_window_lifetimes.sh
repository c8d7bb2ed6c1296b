#!/bin/bash
# The run windows' lifetimes under valgrind's memcheck: the outside scenarios
# of tests/outside/repeat_and_leave.py (repeat the heat and leave a race of
# ten lanes; the 8-lane screen, the standings and the classification through
# a repeat; the practice screen opened and closed twice), the shipped
# velkor2002 run under memcheck and clicked with the mouse as the operator
# clicks it, an assistive tool reading every window meanwhile. Memcheck sees
# the reads and writes made inside Qt's own libraries, which AddressSanitizer
# does not, and keeps freed blocks from being reused at once.
#
# Fails (exit 1) on any access to a freed block ("free'd" in a report), any
# invalid write and any invalid or mismatched free, or when a scenario could
# not be driven. Prints per scenario the counts and the first frames of each
# such report; the whole reports stay in KEEP_DIR. Slow (minutes a scenario):
# not run by ./test.sh.
#
#   bench/outside/memcheck_window_lifetimes.sh [BUILD_DIR] [KEEP_DIR]
#   ONLY=repeat-leave bench/outside/memcheck_window_lifetimes.sh ...  one scenario
set -u
BUILD=$(cd "${1:-build}" && pwd)
KEEP=${2:-$(mktemp -d /tmp/velkor-memcheck.XXXXXX)}
mkdir -p "$KEEP"
KEEP=$(cd "$KEEP" && pwd)
HERE=$(cd "$(dirname "$0")/../../tests/outside" && pwd)
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)"; exit 2; }

# Every wait of the driver is this many times longer under memcheck.
export OUTSIDE_SLOW=${OUTSIDE_SLOW:-12}

freed_total=0
bad_total=0
failed=0
# run NAME ARGS...: one attempt of scenario NAME under memcheck.
run() {
  local name=$1
  shift
  local logs="$KEEP/$name"
  rm -rf "$logs"
  mkdir -p "$logs"
  echo "== $name"
  OUTSIDE_WRAP="valgrind --tool=memcheck --undef-value-errors=no --leak-check=no --error-limit=no \
--num-callers=40 --log-file=$logs/memcheck.%p.log" \
    /usr/bin/python3 "$HERE/repeat_and_leave.py" --build "$BUILD" --attempts 1 --scenario "$name" "$@" \
    2>&1 | grep --line-buffered -v '^dbus-daemon\|SpiRegistry' | tee "$logs/driver.txt"
  grep -q "crashes 0 failures 0" "$logs/driver.txt" || failed=1
  local freed bad
  freed=$(cat "$logs"/memcheck.*.log 2>/dev/null | grep -c "free'd$")
  bad=$(cat "$logs"/memcheck.*.log 2>/dev/null | grep -cE "Invalid write|Invalid free|Mismatched free")
  echo "$name: accesses to freed blocks $freed, invalid writes or frees $bad"
  # The first frames of each report on a freed block.
  for f in "$logs"/memcheck.*.log; do
    [ -f "$f" ] || continue
    awk '/^==[0-9]+== (Invalid|Mismatched)/ { n = 6 } n > 0 { print; n-- }' "$f" | sed 's/^==[0-9]*== /  /'
  done
  freed_total=$((freed_total + freed))
  bad_total=$((bad_total + bad))
}

want() { [ -z "${ONLY:-}" ] || [ "$ONLY" = "$1" ]; }
want repeat-leave && run repeat-leave --lanes 10
want windows && run windows --lanes 6 --model "Korvat INTERFACE"
want practice && run practice --lanes 6 --practice

echo "memcheck: accesses to freed blocks $freed_total, invalid writes or frees $bad_total (reports in $KEEP)"
[ "$freed_total" -eq 0 ] && [ "$bad_total" -eq 0 ] && [ "$failed" -eq 0 ]
