#!/usr/bin/env bash
# The test command: installs what is missing, builds, runs every test, and
# prints the build's and the tests' wall times at the end.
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
  # Also for the programs the build itself runs (the reference database).
  export LSAN_OPTIONS="suppressions=$here/tests/support/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
minutos() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
inicio=$SECONDS
"$here/scripts/build.sh" "$build" "${extra[@]}" "$@"
construcao=$((SECONDS - inicio))
cd "$build"
inicio=$SECONDS
status=0
ctest --output-on-failure -j "$(nproc)" --timeout 600 || status=$?
testes=$((SECONDS - inicio))
echo "test.sh: build $(minutos $construcao), tests $(minutos $testes), whole $(minutos $((construcao + testes))) on $(nproc) cores"
exit $status
