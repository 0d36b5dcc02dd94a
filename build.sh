#!/usr/bin/env bash
# Orchard Rush build script: ./build.sh deps | build | play [game args] | test | bench | soak [minutes]
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libgl-dev libgles-dev libegl-dev libgl1-mesa-dri
  libbullet-dev librecast-dev libglm-dev nlohmann-json3-dev libcli11-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
)

JOBS=$(nproc 2>/dev/null || echo 2)

deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: every package is installed"
    return
  fi
  echo "deps: installing ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then sudo="sudo"; else
      echo "deps: missing packages and neither root nor sudo: ${missing[*]}" >&2; exit 1
    fi
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

build() {
  configure_and_build build -DCMAKE_BUILD_TYPE=Release
}

run_tests() {  # dir
  ctest --test-dir "$1" --output-on-failure -j "$JOBS"
}

case "${1:-}" in
  deps) deps ;;
  build) deps; build ;;
  play) shift; deps; build; exec ./build/bin/orchard "$@" ;;
  test)
    deps
    build
    run_tests build
    echo "== sanitizer build (ASan + UBSan)"
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORCHARD_SANITIZE=ON -DORCHARD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    ;;
  bench) deps; build; ./build/bin/orchard_bench "${@:2}" ;;
  soak)
    # An hour of game time (or the minutes given) of the autopilot, headless:
    # memory and object counts each game minute, judged by SoakSampler's rule.
    deps
    build
    ORCHARD_SOAK_MINUTES="${2:-60}" ORCHARD_SOAK_CSV=build/soak.csv ./build/bin/test_app_soak --gtest_filter='SoakTest.*'
    echo "soak: the samples are in build/soak.csv"
    ;;
  *)
    echo "usage: ./build.sh deps | build | play [game options] | test | bench | soak [minutes]" >&2
    exit 2
    ;;
esac
