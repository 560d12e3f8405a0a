#!/usr/bin/env bash
# Installs the Debian packages that building and testing Morvane need; skips what is already there.
#   scripts/install-deps.sh [package]   (package: also the tools that build and check the .deb)
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev fonts-wqy-microhei xvfb xauth
  python3-jsonschema
)
if [ "${1:-}" = "package" ]; then
  packages+=(dpkg-dev help2man desktop-file-utils appstream lintian shared-mime-info xdg-utils
    libfile-mimeinfo-perl man-db)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
