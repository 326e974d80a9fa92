#!/usr/bin/env bash
# ./build.sh run [vox1 options]   build the reader and start it
# ./build.sh test                 build everything with sanitizers and run every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config libpng-dev libcli11-dev libsdl2-dev libgtest-dev libgmock-dev
          libbenchmark-dev tmux xvfb xauth xdotool konwert)

need=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || need+=("$p")
done
if ((${#need[@]})); then
  if [[ $(id -u) == 0 ]]; then
    echo "build.sh: installing ${need[*]}"
    apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
  else
    echo "build.sh: please install these Debian packages first: sudo apt-get install ${need[*]}" >&2
    exit 1
  fi
fi

case "${1:-}" in
  run)
    shift
    cmake --preset release >/dev/null
    cmake --build --preset release
    exec build/release/app/vox1 "$@"
    ;;
  test)
    cmake --preset test >/dev/null
    cmake --build --preset test
    ctest --preset test
    ;;
  *)
    echo "usage: ./build.sh run [options] | ./build.sh test" >&2
    exit 2
    ;;
esac
