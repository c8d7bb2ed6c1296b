#!/usr/bin/env bash
# Durable lap inserts through the data layer (bench_db) and through Python's
# sqlite3, alternated over several rounds so that both meet the same disk
# load; prints the median laps per second of each.
#   bench/db/compare.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
rounds="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/velkor-setup" "$work" > /dev/null
python3 "$here/python_laps.py" "$work/bases/carreravpt.mdb" 1 "$build/bench_db" "$rounds"
