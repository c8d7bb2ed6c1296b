#!/usr/bin/env bash
# Installs what is missing, builds, prepares the working folder work/ and
# starts the program in it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_deps
configure_build
targets=(velkor2002)
for t in velkor-setup lapsim; do
  grep -q "build $t:" build/build.ninja && targets+=("$t")
done
cmake --build build --target "${targets[@]}"
mkdir -p work
if [ -x build/velkor-setup ]; then
  build/velkor-setup work
fi
cd work
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running on a virtual display (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" ../build/velkor2002 "$@"
fi
exec ../build/velkor2002 "$@"
