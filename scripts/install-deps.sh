#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Idempotent: does nothing when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libxml2-dev libxml2-utils
  libssl-dev openssl
  libcurl4-openssl-dev
  zlib1g-dev libzip-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-ibase qt6-translations-l10n
  libxkbcommon-dev   # Qt6Gui's CMake package looks for XKB at every find_package
  libqrencode-dev libzint-dev
  fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev valgrind
  xmlsec1 poppler-utils zbar-tools unzip
  xvfb xauth
  python3 python3-aiosmtpd tzdata locales
)

# One query for all of them, so a machine that has everything starts at once.
declare -A installed=()
while read -r name status; do
  [ "$status" = "installed" ] && installed[${name%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A comma-decimal locale, so the tests can prove nothing depends on the machine's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "install-deps: generating de_DE.UTF-8"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "install-deps: could not generate de_DE.UTF-8 (locale test will be skipped)"
fi

# The Firebird server binary for the tests of several workstations: taken from
# its Debian package and extracted, never installed (its package would add a
# system user and start a service on port 3050).
FBSERVER_DIR=/usr/local/lib/dunel-fbserver
if [ ! -x "$FBSERVER_DIR/usr/sbin/firebird" ]; then
  echo "install-deps: extracting the Firebird server binary into $FBSERVER_DIR"
  fbtmp=$(mktemp -d)
  if (cd "$fbtmp" && apt-get download firebird3.0-server >/dev/null 2>&1) ||
     ($SUDO apt-get update -q >/dev/null && cd "$fbtmp" && apt-get download firebird3.0-server); then
    $SUDO mkdir -p "$FBSERVER_DIR"
    $SUDO dpkg-deb -x "$fbtmp"/firebird3.0-server_*.deb "$FBSERVER_DIR"
  else
    echo "install-deps: could not download firebird3.0-server (the server tests will fetch it themselves)"
  fi
  rm -rf "$fbtmp"
fi
