#!/usr/bin/env bash
# Configures and builds; the portable program folder is build/bin.
# Usage: scripts/build.sh [build-dir] [extra cmake arguments...]   (DUNEL_JOBS=n limits parallel jobs)
# A build folder already configured is not configured again unless cmake
# arguments are given: ninja re-runs cmake itself when a CMakeLists changed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
if [ $# -gt 0 ] || [ ! -f "$build/build.ninja" ] || [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja "$@"
fi
cmake --build "$build" -j "${DUNEL_JOBS:-$(nproc)}"
