#!/usr/bin/env bash
# Builds and runs the benchmark programs; each prints its figures beside their
# references and the goals they must meet. Every figure is the median of
# repeated runs inside the program, the figure and its reference measured in
# turn in the same process, so a loaded machine moves both alike.
# Usage: scripts/bench.sh [build-dir]      (DUNEL_JOBS=n limits parallel jobs)
# Exit status 1 when a goal is not met.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
[ -f "$build/build.ninja" ] || cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "${DUNEL_JOBS:-$(nproc)}" --target reader_bench ssl_pair_bench print_bench \
  viagem_relatorio_bench issuing_envio_bench registry_clientes_bench services_backup_bench
export DUNEL_SOURCE_DIR="$here" QT_QPA_PLATFORM=offscreen
status=0
for b in reader_bench ssl_pair_bench print_bench viagem_relatorio_bench; do
  "$build/bench/$b" || status=1
done
# "Enviar" against the fake authority: our side per CT-e beside the authority's.
"$build/tests/issuing_envio_bench" 100 || status=1
# "Busca Fina" of the customer list to a row near the middle of 100,000.
"$build/tests/registry_clientes_bench" || status=1
# "Fazer Backup" beside gbak -b of the same database.
"$build/tests/services_backup_bench" || status=1
exit $status
