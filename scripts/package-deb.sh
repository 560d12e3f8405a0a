#!/usr/bin/env bash
# Builds the Debian package of Morvane and prints its path: scripts/package-deb.sh  ->  dist/morvane_VERSION_ARCH.deb
#
# The deb preset (the release build, with Debian's own hardening flags from dpkg-buildflags) builds
# the two programs and the package files (the hicolor icons made from the windows' icon data, the
# AppStream metadata with the version). help2man writes the man pages from the programs' own --help
# and --version and, for morvane-cli, docs/cli.md; dpkg-shlibdeps computes the library
# dependencies from the binaries, and dpkg-deb packs the tree. The version is the one both programs
# print, which CMake takes from project(). Dates in the package are the last commit's, so a rebuild
# is identical.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
umask 022
# Standard output carries only the package's path, for `deb="$(scripts/package-deb.sh)"`.
scripts/install-deps.sh package >&2

# Debian's flags: fortified functions, stack protector, read-only relocations bound at start; no -g,
# as the programs are stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS | sed 's/\(^\| \)-g\( \|$\)/ /')"
cmake --preset deb -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build --preset deb --target morvane morvane-cli morvane_package_files >&2

build="$root/build/deb"
gui="$build/src/ui/qt/morvane"
cli="$build/src/cli/morvane-cli"
made="$build/packaging/linux"   # files the build made
linux="$root/packaging/linux"   # files kept in the repository
if [ ! -x "$gui" ]; then
  echo "package-deb: the desktop program was not built; is Qt 6 installed?" >&2
  exit 1
fi

version="$("$cli" --version | awk '{print $2}')"
if [ "$("$gui" --version)" != "morvane $version" ]; then
  echo "package-deb: morvane and morvane-cli print different versions" >&2
  exit 1
fi
arch="$(dpkg --print-architecture)"
maintainer="$(sed -n 's/^Maintainer: //p' "$linux/control.in")"
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}"

work="$build/package"
tree="$work/morvane_${version}_${arch}"
rm -rf "$work"
mkdir -p "$tree/DEBIAN"

# The programs, stripped as Debian's own packages are.
install -D -m 0755 "$gui" "$tree/usr/bin/morvane"
install -D -m 0755 "$cli" "$tree/usr/bin/morvane-cli"
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$tree/usr/bin/morvane" "$tree/usr/bin/morvane-cli"

# The desktop's view of it: menu entry, file types, icons, AppStream metadata.
install -D -m 0644 "$linux/morvane.desktop" "$tree/usr/share/applications/morvane.desktop"
install -D -m 0644 "$linux/morvane-mime.xml" "$tree/usr/share/mime/packages/morvane.xml"
install -D -m 0644 "$made/org.morvane.Morvane.metainfo.xml" "$tree/usr/share/metainfo/org.morvane.Morvane.metainfo.xml"
for icon in "$made"/hicolor/*/apps/morvane.png; do
  size="$(basename "$(dirname "$(dirname "$icon")")")"
  install -D -m 0644 "$icon" "$tree/usr/share/icons/hicolor/$size/apps/morvane.png"
done

# Man pages from each program's --help and --version, and for morvane-cli the text of docs/cli.md,
# the command line's reference, turned into help2man's sections.
reference="$work/cli-reference.h2m"
python3 "$linux/man/markdown_to_h2m.py" docs/cli.md >"$reference"
mkdir -p "$tree/usr/share/man/man1"
help2man --no-info --section 1 --include "$linux/man/morvane.h2m" --output "$work/morvane.1" "$gui"
help2man --no-info --section 1 --include "$linux/man/morvane-cli.h2m" --include "$reference" \
  --output "$work/morvane-cli.1" "$cli"
for page in morvane morvane-cli; do
  gzip -9n <"$work/$page.1" >"$tree/usr/share/man/man1/$page.1.gz"
  chmod 0644 "$tree/usr/share/man/man1/$page.1.gz"
done

# Copyright and changelog, as every Debian package has them.
doc="$tree/usr/share/doc/morvane"
install -D -m 0644 "$linux/copyright" "$doc/copyright"
{
  echo "morvane ($version) unstable; urgency=medium"
  echo
  echo "  * Morvane $version, built from commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)."
  echo
  echo " -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n >"$doc/changelog.gz"
chmod 0644 "$doc/changelog.gz"

# Library dependencies from the binaries. dpkg-shlibdeps wants a debian/control to name the package.
mkdir -p "$work/debian"
printf 'Source: morvane\n\nPackage: morvane\nArchitecture: any\n' >"$work/debian/control"
shlibs="$(cd "$work" && dpkg-shlibdeps -O -e"$tree/usr/bin/morvane" -e"$tree/usr/bin/morvane-cli" |
  sed -n 's/^shlibs:Depends=//p')"
if [ -z "$shlibs" ]; then
  echo "package-deb: dpkg-shlibdeps found no dependencies" >&2
  exit 1
fi

(cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$tree/DEBIAN/md5sums"
chmod 0644 "$tree/DEBIAN/md5sums"
installed_size="$(du -k -s --apparent-size --exclude=DEBIAN "$tree" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
  -e "s/@SHLIBS_DEPENDS@/$shlibs/" "$linux/control.in" >"$tree/DEBIAN/control"

mkdir -p dist
deb="dist/morvane_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$tree" "$deb" >/dev/null
echo "$deb"
