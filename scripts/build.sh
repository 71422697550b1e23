#!/usr/bin/env bash
# Configures and builds; the portable program folder is build/bin.
# Usage: scripts/build.sh [build-dir] [extra cmake arguments...]   (DUNEL_JOBS=n limits parallel jobs)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
cmake -S "$here" -B "$build" -G Ninja "$@"
cmake --build "$build" -j "${DUNEL_JOBS:-$(nproc)}"
