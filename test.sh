#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_deps
configure_build
cmake --build build
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600
