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
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  libqrencode-dev libzint-dev
  fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev
  xmlsec1 poppler-utils zbar-tools
  xvfb xauth
  python3 tzdata locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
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
