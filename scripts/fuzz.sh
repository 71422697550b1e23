#!/usr/bin/env bash
# Runs each libFuzzer target of the readers for a given time from a seed
# corpus made of our fixtures (tests/fixtures) and tests/fuzz/seeds.
# Needs clang; builds its own tree. Not run by CI.
# Usage: scripts/fuzz.sh [seconds-per-target] [target ...]   (DUNEL_JOBS=n limits parallel jobs)
#   FUZZ_BUILD=dir picks the build tree (default build-fuzz).
# A crash leaves its input in <build>/fuzz/crashes/<target>/ and the script exits 1.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
segundos=${1:-60}
shift || true
alvos=("$@")
[ ${#alvos[@]} -gt 0 ] || alvos=(fuzz_documentos fuzz_eventos fuzz_respostas fuzz_ini fuzz_configuracao fuzz_chaves)
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is not installed" >&2; exit 2; }
build=${FUZZ_BUILD:-$here/build-fuzz}
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DDUNEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${DUNEL_JOBS:-$(nproc)}" --target "${alvos[@]}"

# The seeds: each file once per reader selector (the first byte of an input).
semear() {  # semear <corpus-dir> <selectors> <files...>
  local dir=$1 seletores=$2
  shift 2
  mkdir -p "$dir"
  local f s n=0
  for f in "$@"; do
    for s in $seletores; do
      { printf "\\x$(printf %02x "$s")"; cat "$f"; } >"$dir/seed-$n-$s"
    done
    n=$((n + 1))
  done
}
xmls=("$here"/tests/fixtures/*/*.xml "$here"/tests/fuzz/seeds/eventos/*)
status=0
for alvo in "${alvos[@]}"; do
  corpus="$build/fuzz/corpus/$alvo"
  crashes="$build/fuzz/crashes/$alvo"
  mkdir -p "$corpus" "$crashes"
  case $alvo in
    fuzz_documentos | fuzz_eventos) semear "$corpus" "0 1" "${xmls[@]}" ;;
    fuzz_respostas) semear "$corpus" "0 1 2 3 4 5 6" "${xmls[@]}" ;;
    fuzz_ini) semear "$corpus" "0 1" "$here"/tests/fuzz/seeds/ini/* ;;
    fuzz_configuracao) semear "$corpus" "0 1" "$here"/tests/fuzz/seeds/configuracao/* ;;
    fuzz_chaves) cp "$here"/tests/fuzz/seeds/chaves/* "$corpus"/ ;;
  esac
  echo "== $alvo: ${segundos}s"
  # Each target runs in a folder of its own: nothing it may write lands elsewhere.
  trabalho=$(mktemp -d)
  if ! (cd "$trabalho" && "$build/fuzz/$alvo" -max_total_time="$segundos" -artifact_prefix="$crashes/" \
      -print_final_stats=1 "$corpus" 2>&1 | tail -n 12); then
    status=1
  fi
  rm -rf "$trabalho"
  if compgen -G "$crashes/*" >/dev/null; then
    echo "$alvo: crash inputs in $crashes" >&2
    status=1
  fi
done
exit $status
