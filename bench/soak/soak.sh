#!/bin/sh
# Soak run: a 24-hour endurance race of 40 lanes compressed in time, sent by
# lapsim through a pseudo-terminal at the line's full rate (56000 baud), as
# lane segments with a lane change after each; at least 500,000 laps with the
# defaults. Prints laps sent, rows written, laps lost and doubled (goal 0),
# laps per second and the memory growth (goal: at most 50 MB beyond the
# receive buffer). Not run by CI: about half an hour with the defaults.
#
#   bench/soak/soak.sh [BUILD_DIR] [SEGMENTS] [LAPS_PER_SEGMENT]
#   bench/soak/soak.sh build 20 5        a short run
set -eu
BUILD=${1:-build}
SEGMENTS=${2:-500}
LAPS=${3:-25}
DIR=$(mktemp -d "${TMPDIR:-/tmp}/velkor-soak.XXXXXX")
trap 'rm -rf "$DIR"' EXIT
QT_QPA_PLATFORM=offscreen "$BUILD/soak_driver" --lapsim "$BUILD/lapsim" --dir "$DIR" \
    --lanes 40 --laps "$LAPS" --segments "$SEGMENTS"
