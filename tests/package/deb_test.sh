#!/usr/bin/env bash
# deb_test.sh OUTDIR - ./build.sh deb builds two packages that lintian
# passes, pedantic tags too (build.sh runs it and stops on any tag): vox1,
# the program, and vox1-window, its window module and its place on the
# desktop, the only one that needs SDL2 and the display's libraries. The
# build ran its tests, as debian/rules has it, and would skip them for
# DEB_BUILD_OPTIONS=nocheck. The packaged program is stripped and still
# ends with, shows and extracts the picture when run from another folder;
# without vox1-window it says in one line where the window is, with it it
# opens its window from the packaged module. The third, vox1-web (for all
# architectures), is the browser edition and the module that reads an
# issue, under /usr/share/vox1: without it vox1 --web says in one line which
# package it needs, with it the packaged program writes a browser folder
# from a starter issue, every .gz and .br copy there its file's bytes. Each
# package depends on the packages of exactly the shared libraries its files
# link. The autopkgtest's script passes on the packaged program.
#
# Environment (from CTest): VOX1_SOURCE, VOX1_PICTURE, VOX1_APP_ID.
source "$(dirname "$0")/checks.sh"

out=$1
rm -rf "$out"
log=$(mktemp)
"$VOX1_SOURCE/build.sh" deb "$out" >"$log" 2>&1 || { cat "$log"; fail "./build.sh deb failed"; finish; }
version=$(dpkg-parsechangelog -l "$VOX1_SOURCE/debian/changelog" -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$out/vox1_${version}_$arch.deb
window_deb=$out/vox1-window_${version}_$arch.deb
web_deb=$out/vox1-web_${version}_all.deb
[[ $(tail -n 3 "$log") == "$deb"$'\n'"$window_deb"$'\n'"$web_deb" && -f $deb && -f $window_deb && -f $web_deb ]] ||
  fail "build.sh deb did not end with the packages' paths: $(tail -n 3 "$log")"
rm -f "$log"

# The build-time tests ran, and only those that need no display.
grep -q 'ctest .*-L' "$out/build.log" || fail "the package's build ran no tests"
grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$out/build.log" || fail "the build-time tests did not all pass"
grep -qE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: (WindowProcess|Tmux|Browser|package)' "$out/build.log" &&
  fail "the build-time tests include one that needs a display, a terminal or a browser"
# nocheck: neither built nor run.
rules=(make -s -f debian/rules -C "$VOX1_SOURCE" --no-print-directory)
DEB_BUILD_OPTIONS=nocheck "${rules[@]}" -n override_dh_auto_test | grep -q ctest &&
  fail "DEB_BUILD_OPTIONS=nocheck still runs the tests"
DEB_BUILD_OPTIONS=nocheck "${rules[@]}" -n override_dh_auto_configure | grep -q -- '-DVOX1_TESTS=OFF' ||
  fail "DEB_BUILD_OPTIONS=nocheck still builds the tests"
DEB_BUILD_OPTIONS= "${rules[@]}" -n override_dh_auto_test | grep -q ctest || fail "without nocheck no tests run"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/vox1
module=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/vox1/vox1-window.so
desktop_files=(usr/share/applications/$VOX1_APP_ID.desktop usr/share/metainfo/$VOX1_APP_ID.metainfo.xml
               usr/share/icons/hicolor/256x256/apps/$VOX1_APP_ID.png)
for file in usr/share/man/man1/vox1.1.gz usr/share/bash-completion/completions/vox1 usr/share/doc/vox1/copyright; do
  [[ -s $root/$file ]] || fail "not in vox1: $file"
done
for file in "$module" "${desktop_files[@]}"; do
  [[ -e $root/$file ]] && fail "in vox1, not in vox1-window: $file"
done

readelf -S "$program" | grep -q '\.symtab' && fail "the packaged program is not stripped"
check_picture_run "$program"
[[ $("$program" --version) == "vox1 $version" ]] || fail "the packaged vox1 --version is not $version"
# Without vox1-window: one line naming it, exit 2.
status=0
err=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "$program" --window </dev/null 2>&1 >/dev/null) || status=$?
[[ $status == 2 && $err == "vox1: the window's module is not installed ("*"; Debian's package vox1-window has it); try --terminal" ]] ||
  fail "vox1 --window without vox1-window ended with $status: $err"

# The autopkgtest's script, on the packaged program in place of an installed one.
grep -qx 'Tests: headless' "$VOX1_SOURCE/debian/tests/control" || fail "debian/tests/control runs no 'headless' test"
grep -qx 'Depends: vox1' "$VOX1_SOURCE/debian/tests/control" || fail "the autopkgtest does not depend on vox1 alone"
tmp=$(mktemp -d)
(PATH=$root/usr/bin:$PATH AUTOPKGTEST_TMP=$tmp sh "$VOX1_SOURCE/debian/tests/headless" >"$tmp/log" 2>&1) ||
  fail "debian/tests/headless failed: $(cat "$tmp/log")"
rm -rf "$tmp"

# With vox1-window: the window, and its desktop files.
dpkg-deb -x "$window_deb" "$root"
for file in "$module" "${desktop_files[@]}" usr/share/doc/vox1-window/copyright; do
  [[ -s $root/$file ]] || fail "not in vox1-window: $file"
done
check_window_run "$program"

# Without vox1-web: --web says which package has the browser edition.
[[ -e $root/usr/share/vox1 ]] && fail "in vox1 or vox1-window, not in vox1-web: usr/share/vox1"
web_work=$(mktemp -d)
"$program" --new-issue "$web_work/issue" >/dev/null || fail "the packaged vox1 --new-issue failed"
status=0
err=$(cd "$web_work" && "$program" --issue issue --web site 2>&1 >/dev/null) || status=$?
[[ $status == 2 && $err == "vox1: --web needs the browser edition, which is not installed here (Debian's package vox1-web has it); in a source tree, ./build.sh web builds it" ]] ||
  fail "vox1 --web without vox1-web ended with $status: $err"
[[ -e $web_work/site ]] && fail "vox1 --web without vox1-web wrote a folder"

# With vox1-web: the browser edition as plain data files, without
# precompressed copies (--web makes its own), and the module that reads an
# issue, ending with the picture as the program does.
dpkg-deb -x "$web_deb" "$root"
web=usr/share/vox1/web
for file in $web/{index.html,page.js,page.css,edition.js,sw.js,manifest.webmanifest,favicon.png,vox1.js,vox1.wasm,vox1.inline.js} \
            usr/share/vox1/web-issue/{vox1.js,vox1.wasm,vox1.inline.js} usr/share/doc/vox1-web/copyright; do
  [[ -s $root/$file ]] || fail "not in vox1-web: $file"
done
[[ -n $(find "$root/usr/share/vox1" -name '*.gz' -o -name '*.br') ]] && fail "vox1-web carries precompressed copies"
[[ -n $(find "$root/usr/share/vox1" -type f -perm /111) ]] && fail "vox1-web has executable files"
tail -c 65078 "$root/usr/share/vox1/web-issue/vox1.wasm" | cmp -s - "$VOX1_PICTURE" ||
  fail "vox1-web's web-issue/vox1.wasm does not end with the picture"
[[ $(dpkg-deb -f "$web_deb" Architecture) == all ]] || fail "vox1-web is not for all architectures"
[[ $(dpkg-deb -f "$web_deb" Depends) == "vox1 (= $version)" ]] ||
  fail "vox1-web depends on $(dpkg-deb -f "$web_deb" Depends), not vox1 (= $version)"
# The packaged program, run from elsewhere, finds it beside itself.
out_line=$(cd "$web_work" && "$program" --issue issue --web site 2>&1) ||
  fail "the packaged vox1 --issue issue --web site failed: $out_line"
for file in index.html issue.js sw.js page.js vox1.js vox1.wasm vox1.inline.js; do
  [[ -s $web_work/site/$file ]] || fail "vox1 --web wrote no $file"
done
cmp -s "$web_work/site/vox1.wasm" "$root/usr/share/vox1/web-issue/vox1.wasm" || fail "vox1 --web's vox1.wasm is not web-issue's"
grep -q '<script src="issue.js"></script>' "$web_work/site/index.html" || fail "vox1 --web's index.html does not load issue.js"
for file in index.html issue.js sw.js page.js vox1.js vox1.wasm; do
  [[ -f $web_work/site/$file.gz && -f $web_work/site/$file.br ]] || fail "vox1 --web wrote no copies of $file"
done
for copy in "$web_work"/site/*.gz; do
  gzip -dc "$copy" | cmp -s - "${copy%.gz}" || fail "$(basename "$copy") is not ${copy%.gz}'s bytes"
done
for copy in "$web_work"/site/*.br; do
  brotli -dc "$copy" | cmp -s - "${copy%.br}" || fail "$(basename "$copy") is not ${copy%.br}'s bytes"
done
rm -rf "$web_work"

# Depends: one package for each library in the NEEDED entries of each
# package's files, and nothing else; SDL2 only for the module; vox1-window
# on this very vox1, which only suggests it.
# A library is looked for in this architecture's folder, so that another
# architecture's copy (libc6-i386's, say) is never taken for it.
needed_packages() {
  local multiarch
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  for lib in $(readelf -d "$@" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u); do
    dpkg -S "*/$multiarch/$lib" 2>/dev/null | grep -v -- '-dev' | head -n 1 | cut -d: -f1
  done | sort -u
}
depends_of() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u; }
readelf -d "$program" | grep -q 'NEEDED.*libSDL2' && fail "the packaged program links SDL2 itself"
[[ $(depends_of "$deb") == "$(needed_packages "$program")" ]] ||
  fail "vox1 depends on $(depends_of "$deb" | xargs), the program links $(needed_packages "$program" | xargs)"
[[ $(depends_of "$window_deb") == "$( (echo vox1; needed_packages "$root/$module") | sort -u)" ]] ||
  fail "vox1-window depends on $(depends_of "$window_deb" | xargs), the module links $(needed_packages "$root/$module" | xargs)"
dpkg-deb -f "$window_deb" Depends | grep -q "vox1 (= $version)" || fail "vox1-window does not depend on vox1 (= $version)"
[[ $(dpkg-deb -f "$deb" Suggests) == "vox1-window, vox1-web" && -z $(dpkg-deb -f "$deb" Recommends) ]] ||
  fail "vox1 does not merely suggest vox1-window and vox1-web"
dpkg-deb -f "$deb" Depends | grep -qi sdl && fail "vox1 depends on SDL"

finish
