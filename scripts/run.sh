#!/usr/bin/env bash
# Builds the program folder and starts the issuer when it has been built.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh" "$here/build"
if [ -x "$here/build/bin/Dunel" ]; then
  exec "$here/build/bin/Dunel" "$@"
fi
echo "The issuer is not part of this build yet: build/bin holds the libraries' run-time files only."
