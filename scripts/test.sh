#!/usr/bin/env bash
# The test command: installs what is missing, builds, runs every test.
# Usage: scripts/test.sh [build-dir] [extra cmake arguments...]
#   DUNEL_SANITIZE=1 scripts/test.sh build-asan   runs the suite under ASan and UBSan.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build=${1:-$here/build}
shift || true
extra=()
if [ "${DUNEL_SANITIZE:-0}" = "1" ]; then
  extra+=(-DCMAKE_BUILD_TYPE=Debug -DDUNEL_SANITIZE=ON)
fi
"$here/scripts/build.sh" "$build" "${extra[@]}" "$@"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
