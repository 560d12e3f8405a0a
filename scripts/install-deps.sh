#!/usr/bin/env bash
# Installs the Debian packages that building and testing Morvane need; skips what is already there.
#   scripts/install-deps.sh [package] [lint]   (package: also the tools that build and check the .deb;
#                                               lint: also clang-format and clang-tidy)
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libssl-dev
  qt6-base-dev fonts-wqy-microhei xvfb xauth
  python3-jsonschema python3-pefile xxd osslsigncode openssl
)
for extra in "$@"; do
  case "$extra" in
    package)
      packages+=(dpkg-dev help2man desktop-file-utils appstream lintian shared-mime-info xdg-utils
        libfile-mimeinfo-perl man-db) ;;
    lint) packages+=(clang-format clang-tidy) ;;
    *) echo "install-deps: unknown group $extra (package, lint)" >&2; exit 2 ;;
  esac
done

"$(dirname "$0")/apt-install.sh" "${packages[@]}"
