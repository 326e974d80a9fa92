#!/usr/bin/env bash
# deb_test.sh OUTDIR - ./build.sh deb builds a package that lintian passes
# (build.sh runs it and stops on an error or a warning), whose program is
# stripped and still ends with, shows and extracts the picture when run
# from another folder, opens its window from the packaged module, and which
# depends on the packages of exactly the shared libraries the program and
# the module link.
#
# Environment (from CTest): VOX1_SOURCE, VOX1_PICTURE, VOX1_APP_ID.
source "$(dirname "$0")/checks.sh"

out=$1
rm -rf "$out"
log=$(mktemp)
"$VOX1_SOURCE/build.sh" deb "$out" >"$log" 2>&1 || { cat "$log"; fail "./build.sh deb failed"; finish; }
deb=$(tail -n 1 "$log")
version=$(dpkg-parsechangelog -l "$VOX1_SOURCE/debian/changelog" -S Version)
[[ $deb == "$out/vox1_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb" && -f $deb ]] ||
  fail "build.sh deb did not end with the package's path: $deb"
rm -f "$log"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/vox1
module=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/vox1/vox1-window.so
for file in $module usr/share/man/man1/vox1.1.gz usr/share/applications/$VOX1_APP_ID.desktop \
            usr/share/metainfo/$VOX1_APP_ID.metainfo.xml usr/share/icons/hicolor/256x256/apps/$VOX1_APP_ID.png \
            usr/share/bash-completion/completions/vox1 usr/share/doc/vox1/copyright; do
  [[ -s $root/$file ]] || fail "not in the package: $file"
done

readelf -S "$program" | grep -q '\.symtab' && fail "the packaged program is not stripped"
check_picture_run "$program"
check_window_run "$program"
[[ $("$program" --version) == "vox1 $version" ]] || fail "the packaged vox1 --version is not $version"

# Depends: one package for each library in the NEEDED entries of the
# program and its window module, and nothing else; SDL2 only for the module.
readelf -d "$program" | grep -q 'NEEDED.*libSDL2' && fail "the packaged program links SDL2 itself"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u)
needed=$(for lib in $(readelf -d "$program" "$root/$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u); do
  dpkg -S "*/$lib" 2>/dev/null | grep -v -- '-dev' | head -n 1 | cut -d: -f1
done | sort -u)
[[ $depends == "$needed" ]] || fail "Depends lists $(echo $depends), the program links $(echo $needed)"

finish
