#!/usr/bin/env bash
# CI: builds the Debian package and checks it the way a user meets it. The validators run on what
# the package holds (desktop-file-validate, appstreamcli, lintian without errors); then apt-get
# installs it on this machine, both programs run from /usr/bin, the shared MIME database names our
# type for a .dll, xdg-mime makes morvane.desktop its default, `man` shows the pages; and the package
# is removed again, with the packages its installation brought. A machine that already has morvane
# installed keeps it as it is: the install and removal checks are left out there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# A busy package manager (another job's apt-get) is waited for, as in scripts/apt-install.sh.
apt=(apt-get -o DPkg::Lock::Timeout=600)
if [ "$(id -u)" -ne 0 ]; then apt=(sudo "${apt[@]}"); fi

deb="$(scripts/package-deb.sh | tail -n 1)"
version="$(dpkg-deb --field "$deb" Version)"
echo "ci-package: $deb, $(stat -c %s "$deb") bytes"
dpkg-deb --field "$deb" Depends Installed-Size

fail() {
  echo "ci-package: FAILED: $*" >&2
  exit 1
}

# The validators, on the files as packed.
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/morvane.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.morvane.Morvane.metainfo.xml"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

# Installed, as the README says; only what this run installs is removed after it.
if dpkg-query -W -f='${Status}' morvane 2>/dev/null | grep -q "install ok installed"; then
  echo "ci-package: morvane $(dpkg-query -W -f='${Version}' morvane) is installed on this machine and stays" \
    "as it is: the install and removal checks are left out"
  exit 0
fi
installed_before="$(dpkg-query -W -f='${Package}:${Architecture}\n' | sort)"
"${apt[@]}" install -y -qq "./$deb" >/dev/null
brought="$(comm -13 <(echo "$installed_before") <(dpkg-query -W -f='${Package}:${Architecture}\n' | sort))"
[ "$(/usr/bin/morvane-cli --version)" = "morvane-cli $version" ] || fail "morvane-cli --version"
[ "$(/usr/bin/morvane --version)" = "morvane $version" ] || fail "morvane --version"
/usr/bin/morvane-cli dump samples/sample.dll >"$unpacked/dump.txt" || fail "morvane-cli dump"
grep -q '^\.reloc ' "$unpacked/dump.txt" || fail "the dump lacks the section table"
echo "ci-package: /usr/bin/morvane-cli dump samples/sample.dll: $(wc -l <"$unpacked/dump.txt") lines"

# The desktop: the type of a .dll, and morvane.desktop as its default application (in a
# throw-away configuration folder, so that this machine's own choices stay as they were).
type="$(xdg-mime query filetype samples/sample.dll)"
[ "$type" = "application/vnd.microsoft.portable-executable" ] || fail "xdg-mime names $type for a .dll"
XDG_CONFIG_HOME="$unpacked/config" xdg-mime default morvane.desktop "$type"
[ "$(XDG_CONFIG_HOME="$unpacked/config" xdg-mime query default "$type")" = "morvane.desktop" ] ||
  fail "xdg-mime default"
# morvane-cli's page holds docs/cli.md: its commands and the sections after them.
cli_page="$(MANPAGER=cat MANWIDTH=100 man morvane-cli 2>/dev/null)"
for section in COMMANDS 'EXIT STATUS' ERRORS 'JSON OUTPUT' 'ADDING A SECTION' EXAMPLES; do
  grep -q "^$section\$" <<<"$cli_page" || fail "man morvane-cli has no section $section"
done
MANPAGER=cat MANWIDTH=100 man morvane 2>/dev/null | grep -A1 '^SYNOPSIS' | grep -q 'morvane \[FILE\]' ||
  fail "man morvane has no usage line of its own"
echo "ci-package: installed; --version, dump, xdg-mime ($type) and man work from /usr/bin"

# The package and whatever its installation brought (dependencies it pulled in), nothing else.
mapfile -t remove < <(echo "$brought" | sed '/^$/d')
"${apt[@]}" remove -y -qq "${remove[@]}" >/dev/null
[ ! -e /usr/bin/morvane-cli ] || fail "morvane-cli is still there after removal"
[ ! -e /usr/share/mime/packages/morvane.xml ] || fail "the MIME definition is still there after removal"
echo "ci-package: removed ${remove[*]}"
