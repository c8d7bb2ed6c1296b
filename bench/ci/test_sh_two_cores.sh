#!/usr/bin/env bash
# Times ./test.sh as CI runs it on a machine of two cores: a fresh clone of
# COMMIT (default HEAD) in a temporary folder, pinned to cores 0 and 1
# (taskset, so that nproc says 2), with no compiler cache. The packages must
# already be installed. Prints the whole run's wall time and, stage by stage
# (a configure, a build, a ctest run, the tests run outside ctest), the
# minutes each took, read off the run's output by when its lines came.
#
#   bench/ci/test_sh_two_cores.sh [COMMIT] [CORES]      (CORES default 0,1)
#
# The run's whole output, each line with the seconds since the start, is
# kept in $TMPDIR/velkor-ci-bench.<pid>/log; the clone is removed at the end
# unless KEEP=1.
set -uo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
COMMIT=${1:-HEAD}
CORES=${2:-0,1}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/velkor-ci-bench.XXXXXX")
git clone -q "$REPO" "$WORK/src"
git -C "$WORK/src" checkout -q "$COMMIT"
echo "commit $(git -C "$WORK/src" rev-parse --short HEAD), cores $CORES, folder $WORK"

start=$(date +%s.%N)
(cd "$WORK/src" && CCACHE_DISABLE=1 taskset -c "$CORES" ./test.sh 2>&1; echo "exit status $?") |
  while IFS= read -r line; do
    printf '%.1f %s\n' "$(echo "$(date +%s.%N) - $start" | bc)" "$line"
  done >"$WORK/log"
end=$(date +%s.%N)

# Stages: "configure DIR" from the first line of a cmake run to "Build files
# have been written"; "build" over ninja's [n/m] lines; "ctest DIR" from
# "Test project" to "Total Test time"; anything else between them is tests
# run by hand ("other").
awk -v total="$(echo "$end - $start" | bc)" '
  function close_stage(t) {
    if (kind != "") printf "%-10s %-16s %7.1f min %s\n", kind, where, (t - from) / 60, result
    kind = ""; result = ""
  }
  function open_stage(k, w, t) { close_stage(kind == "build" ? lastninja : t); kind = k; where = w; from = t }
  { t = $1; $1 = ""; sub(/^ /, "") }
  /^-- The (C|CXX) compiler identification/ { if (kind != "configure") open_stage("configure", "", t); next }
  /^-- Build files have been written to: / { where = $NF; sub(".*/", "", where); dir = where; close_stage(t); next }
  /^\[[0-9]+\/[0-9]+\] / { if (kind != "build") open_stage("build", dir, t); lastninja = t; next }
  /^Test project / { where = $NF; sub(".*/", "", where); open_stage("ctest", where, t); next }
  /^Total Test time/ { close_stage(t); next }
  /tests passed, [0-9]+ tests failed out of/ { result = "(" $0 ")" }
  /^exit status / { close_stage(kind == "build" ? lastninja : t); status = $3; next }
  kind == "" && NF > 0 { open_stage("other", "", t) }
  END { printf "whole run %.1f min, exit status %s\n", total / 60, status }
' "$WORK/log"
[ "${KEEP:-0}" = 1 ] || rm -rf "$WORK/src"
