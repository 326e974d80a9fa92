#!/usr/bin/env bash
# install_test.sh - cmake --install with DESTDIR and another prefix lays out
# the program and its desktop files; the installed program runs from another
# folder; each installed file passes Debian's validator for its kind; the
# version agrees everywhere; the AppStream screenshots are the README's; the
# manual page and the completion know every option of --help.
#
# Environment (from CTest): VOX1_SOURCE, VOX1_BUILD, VOX1_PICTURE, VOX1_APP_ID.
source "$(dirname "$0")/checks.sh"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=/opt/vox1
DESTDIR=$stage cmake --install "$VOX1_BUILD" --prefix "$prefix" >/dev/null
root=$stage$prefix
id=$VOX1_APP_ID

for file in bin/vox1 lib/vox1/vox1-window.so share/man/man1/vox1.1 share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/bash-completion/completions/vox1 share/doc/vox1/README.md share/doc/vox1/copyright \
            share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$id.png; do
  [[ -s $root/$file ]] || fail "not installed: $file"
done
[[ -x $root/bin/vox1 ]] || fail "bin/vox1 is not executable"
# Each icon is a PNG of its folder's size.
for size in 16 32 48 64 128 256; do
  icon=$root/share/icons/hicolor/${size}x$size/apps/$id.png
  [[ $(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n') == $(printf '%08x%08x' "$size" "$size") ]] ||
    fail "$icon is not $size x $size"
done

check_picture_run "$root/bin/vox1"
check_window_run "$root/bin/vox1"

# The validators say nothing at all about the installed files.
out=$(desktop-file-validate "$root/share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate failed"
[[ -z $out ]] || fail "desktop-file-validate: $out"
grep -qx 'Exec=vox1 --window' "$root/share/applications/$id.desktop" || fail "the desktop entry does not run vox1 --window"
grep -qx 'Actions=read-in-english;' "$root/share/applications/$id.desktop" || fail "the desktop entry has no English action"
sed -n '/^\[Desktop Action read-in-english\]/,$p' "$root/share/applications/$id.desktop" |
  grep -qx 'Exec=vox1 --window --lang en' || fail "the English action does not run vox1 --window --lang en"
out=$(appstreamcli validate --no-net --pedantic "$root/share/metainfo/$id.metainfo.xml" 2>&1) || fail "appstreamcli: $out"
if grep -E '^[EWIP]: ' <<<"$out"; then fail "appstreamcli reports issues"; fi
# The AppStream screenshots are the README's, docs/*.png, each at its own
# size, the intro's the default.
metainfo=$root/share/metainfo/$id.metainfo.xml
shots=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">https://vox1.example/docs/\(.*\)</image>.*|\3 \1 \2|p' "$metainfo")
[[ $(cut -d' ' -f1 <<<"$shots" | sort) == $(cd "$VOX1_SOURCE/docs" && ls ./*.png | sed 's|^\./||' | sort) ]] ||
  fail "the AppStream screenshots are not docs/*.png: $(echo $shots)"
while read -r name width height; do
  [[ $(od -An -tx1 -j16 -N8 "$VOX1_SOURCE/docs/$name" | tr -d ' \n') == $(printf '%08x%08x' "$width" "$height") ]] ||
    fail "the AppStream screenshot $name is not $width x $height"
done <<<"$shots"
grep -A3 '<screenshot type="default">' "$metainfo" | grep -q 'docs/intro.png' || fail "the default screenshot is not the intro's"
out=$(groff -man -ww -z "$root/share/man/man1/vox1.1" 2>&1)
[[ -z $out ]] || fail "groff -man -ww -z: $out"

# One version and date: the top entry of debian/changelog.
version=$(dpkg-parsechangelog -l "$VOX1_SOURCE/debian/changelog" -S Version)
date=$(date -u -d "$(dpkg-parsechangelog -l "$VOX1_SOURCE/debian/changelog" -S Date)" +%F)
[[ $("$root/bin/vox1" --version) == "vox1 $version" ]] || fail "vox1 --version is not vox1 $version"
grep -q "<release version=\"$version\" date=\"$date\"" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream release is not $version of $date"
grep -q "^\.TH VOX1 1 $date \"vox1 $version\"" "$root/share/man/man1/vox1.1" || fail "the manual page is not dated $date for $version"

# Every option of --help has an entry in the manual page's OPTIONS and is
# offered by the completion.
completion=$root/share/bash-completion/completions/vox1
entries=$(awk '/^\.SH OPTIONS/ { on = 1; next } /^\.SH/ { on = 0 } on && last == ".TP" { print } { last = $0 }' \
  "$root/share/man/man1/vox1.1")
options=$("$root/bin/vox1" --help | grep -oE -- '(^|[ ,])--[a-z0-9-]+' | grep -oE -- '--[a-z0-9-]+' | sort -u)
[[ -n $options ]] || fail "no options in vox1 --help"
for option in $options; do
  grep -qE -- "(^| )${option//-/\\\\-}( |$)" <<<"$entries" || fail "the manual page's OPTIONS do not describe $option"
  grep -qE -- "(^|[ '])$option( |'|$)" "$completion" || fail "the completion does not offer $option"
done

# The completion, run as bash runs it: options, then files or folders.
complete_words() {   # complete_words DIR WORD... : what bash offers for the last word
  local dir=$1
  shift
  (cd "$dir" && bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _vox1 vox1 "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' "$completion" "$@")
}
files=$(mktemp -d)
mkdir "$files/shots" && touch "$files/script.keys"
[[ $(complete_words "$files" vox1 --keys-f) == --keys-file ]] || fail "completion of --keys-f"
[[ $(complete_words "$files" vox1 --headless --keys-file '') == $'script.keys\nshots' ]] || fail "completion of files after --keys-file"
[[ $(complete_words "$files" vox1 --headless --dump s) == $'script.keys\nshots' ]] || fail "completion of files after --dump"
[[ $(complete_words "$files" vox1 --headless --screenshots '') == shots ]] || fail "completion of folders after --screenshots"
[[ $(complete_words "$files" vox1 --lang '') == $'en\npl' ]] || fail "completion of the editions after --lang"
rm -rf "$files"

finish
