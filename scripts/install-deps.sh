#!/bin/sh
# Installs the Debian packages that VORTEL needs, only those missing.
set -e
PACKAGES="cmake make g++ clang pkg-config libgtest-dev libbenchmark-dev libsdl2-dev libpng-dev console-setup-linux xvfb"
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
