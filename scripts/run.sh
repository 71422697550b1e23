#!/usr/bin/env bash
# Builds the program folder when anything changed and starts the issuer there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh" "$here/build"
exec "$here/build/bin/Dunel" "$@"
