#!/usr/bin/env bash
# Installs the Debian packages named that are not installed yet, and nothing when all are:
#   scripts/apt-install.sh PACKAGE...
# The one place that runs apt-get for the install scripts. Another apt-get or dpkg may hold the
# package manager's lock (a parallel job, the machine's own updates): it is waited for, up to ten
# minutes, instead of failing at once.
set -euo pipefail

missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -o DPkg::Lock::Timeout=600)
if [ "$(id -u)" -ne 0 ]; then apt=(sudo --preserve-env=DEBIAN_FRONTEND "${apt[@]}"); fi
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
