#!/usr/bin/env bash
# ./build.sh run [vox1 options]   build the reader and start it in the folder you called this from
# ./build.sh test                 build everything with sanitizers and run every test
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")"

# What building and running the reader needs, and what only the tests need
# (terminal and window process tests, the code page cross-check, a
# single-byte locale for the terminal's character set test).
run_packages=(cmake ninja-build g++ pkg-config libpng-dev libcli11-dev libsdl2-dev)
test_packages=(libgtest-dev tmux xvfb xauth xdotool konwert locales)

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

case "${1:-}" in
  run)
    shift
    install_missing "${run_packages[@]}"
    cmake --preset release >/dev/null
    cmake --build --preset release
    program=$PWD/build/release/app/vox1
    cd "$caller"
    exec "$program" "$@"
    ;;
  test)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    cmake --preset test >/dev/null
    cmake --build --preset test
    ctest --preset test
    ;;
  *)
    echo "usage: ./build.sh run [options] | ./build.sh test" >&2
    exit 2
    ;;
esac
