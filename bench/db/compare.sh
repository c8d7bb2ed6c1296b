#!/usr/bin/env bash
# Runs bench_db and the same inserts through Python's sqlite3 on the same
# disk, and prints both figures.   bench/db/compare.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/velkor-setup" "$work" > /dev/null
"$build/bench_db" --benchmark_counters_tabular=true
python3 "$here/python_laps.py" "$work/bases/carreravpt.mdb" 2
