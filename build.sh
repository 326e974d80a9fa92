#!/usr/bin/env bash
# ./build.sh run [vox1 options]   build the reader and start it in the folder you called this from
# ./build.sh test                 build everything with sanitizers and run every test,
#                                 then each fuzz target for a few seconds
# ./build.sh fuzz [seconds]       build the fuzz targets (clang) and run each for
#                                 SECONDS (default 60); see fuzz/run.sh
# ./build.sh web                  build the browser edition into build/web/
# ./build.sh deb [DIR]            build the Debian packages into DIR (build/deb), check them with lintian
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")"

# What building and running the reader needs (zlib and brotli for the copies
# --web writes), and what only the tests need
# (terminal and window process tests, the code page cross-check, a
# single-byte locale for the terminal's character set test, the HTML checker
# for the exported web site, a window manager and a Wayland compositor for the
# window's tests).
run_packages=(cmake ninja-build g++ pkg-config libpng-dev libimagequant-dev libcli11-dev libsdl2-dev libncurses-dev
  zlib1g-dev libbrotli-dev)
test_packages=(libgtest-dev nlohmann-json3-dev tmux xvfb xauth xdotool konwert locales tidy file openbox weston)
# The fuzz targets: clang with libFuzzer and its sanitizer runtimes.
fuzz_packages=(clang libclang-rt-14-dev)
# The browser edition (emscripten) and its tests in a real browser.
web_packages=(emscripten brotli)
browser_packages=(chromium chromium-driver python3-selenium)
# What the Debian package needs to build and be checked (the browser edition
# too, for the package vox1-web); the tests build it too, and validate the
# installed files with Debian's tools.
deb_packages=(build-essential debhelper dpkg-dev lintian)
# ... and the package's build-time tests (Build-Depends <!nocheck>).
deb_test_packages=(libgtest-dev nlohmann-json3-dev tidy)
check_packages=(desktop-file-utils appstream groff-base bash-completion x11-utils)

install_missing() {
  local need=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || need+=("$p")
  done
  ((${#need[@]})) || return 0
  if [[ $(id -u) != 0 ]]; then
    echo "build.sh: please install these Debian packages first: sudo apt-get install ${need[*]}" >&2
    exit 1
  fi
  echo "build.sh: installing ${need[*]}"
  apt-get -o DPkg::Lock::Timeout=600 update
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${need[@]}"
}

# The browser edition: the build-time programs from the native release
# build, then the program as WebAssembly (emscripten) into build/web/.
build_web() {
  cmake --preset release >/dev/null
  cmake --build --preset release --target contentc vox1_picturegen vox1_append vox1_icongen
  cmake --preset web >/dev/null
  cmake --build --preset web
}

case "${1:-}" in
  run)
    shift
    install_missing "${run_packages[@]}"
    cmake --preset release >/dev/null
    cmake --build --preset release
    program=$PWD/build/release/cli/vox1
    cd "$caller"
    exec "$program" "$@"
    ;;
  web)
    install_missing "${run_packages[@]}" "${web_packages[@]}"
    build_web
    echo "build.sh: the browser edition is in build/web/ (serve it with: python3 -m http.server -d build/web)"
    ;;
  test)
    install_missing "${run_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}" "${web_packages[@]}" \
      "${browser_packages[@]}" "${deb_packages[@]}" "${check_packages[@]}"
    build_web
    # Every fuzz target briefly: its seed corpus and a few seconds beyond it.
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
    fuzz/run.sh build/fuzz 4
    # The tests last, so their summary closes the output.
    cmake --preset test >/dev/null
    cmake --build --preset test
    ctest --preset test
    ;;
  fuzz)
    install_missing "${run_packages[@]}" "${fuzz_packages[@]}"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
    fuzz/run.sh build/fuzz "${2:-60}"
    ;;
  deb)
    # dpkg-buildpackage works in the folder it is given and writes the
    # packages next to it, so it gets a copy of the tree inside DIR.
    install_missing "${run_packages[@]}" "${web_packages[@]}" "${deb_packages[@]}" "${deb_test_packages[@]}"
    out=$PWD/build/deb
    [[ -z ${2:-} ]] || out=$(cd "$caller" && realpath -m -- "$2")
    version=$(dpkg-parsechangelog -S Version)
    src="$out/src/vox1-$version"
    rm -rf "$out/src"
    mkdir -p "$src"
    tar -c --exclude=./build --exclude=./.git --exclude=./obj-\* . | tar -x -C "$src"
    # Its build-time tests (a quick part of ./build.sh test) run unless
    # DEB_BUILD_OPTIONS says nocheck.
    (cd "$src" && dpkg-buildpackage -b -us -uc -J4) >"$out/build.log" 2>&1 || {
      tail -n 40 "$out/build.log" >&2
      echo "build.sh: the package did not build; the whole log is $out/build.log" >&2
      exit 1
    }
    arch=$(dpkg-architecture -qDEB_HOST_ARCH)
    debs=("$out/vox1_${version}_${arch}.deb" "$out/vox1-window_${version}_${arch}.deb" "$out/vox1-web_${version}_all.deb")
    mv -f "$out"/src/vox1*_"$version"_{"$arch",all}.deb "$out"/
    rm -rf "$out/src"
    # Every tag lintian knows, pedantic ones too, fails the build; those the
    # package keeps on purpose are overridden in debian/*.lintian-overrides,
    # each with its reason.
    lintian --pedantic --display-info --fail-on error,warning,info,pedantic "${debs[@]}"
    printf '%s\n' "${debs[@]}"
    ;;
  *)
    echo "usage: ./build.sh run [options] | ./build.sh test | ./build.sh fuzz [seconds] | ./build.sh web | ./build.sh deb [DIR]" >&2
    exit 2
    ;;
esac
