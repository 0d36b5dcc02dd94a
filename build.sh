#!/usr/bin/env bash
# Orchard Rush build script: ./build.sh deps | build | play [game args] | test | bench | soak [minutes] | fuzz SECONDS
#                            | web | web serve [--lan]
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libgl-dev libgles-dev libegl-dev libgl1-mesa-dri
  libbullet-dev librecast-dev libglm-dev nlohmann-json3-dev libcli11-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
  clang libclang-rt-14-dev
)

# The web build's compiler, the node that runs its headless binary and the
# browser tests, the browser, and what `apt-get source` needs for SDL2 and Bullet.
WEB_PACKAGES=(emscripten nodejs chromium python3 python3-websockets dpkg-dev)

JOBS=$(nproc 2>/dev/null || echo 2)

deps() {  # [package ...]: the desktop's packages, or those given
  local wanted=("${PACKAGES[@]}")
  if [ $# -gt 0 ]; then wanted=("$@"); fi
  local missing=()
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: every package is installed${1:+ (web)}"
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

# The clang builds with ASan, UBSan and libFuzzer's coverage: line tables only
# (-g1), which is all that the sanitizers' reports name.
CLANG_SANITIZER_BUILD=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  -DORCHARD_FUZZ=ON -DORCHARD_BENCH=OFF)

# The libFuzzer targets of fuzz/ alone, built in build-fuzz.
build_fuzz() {
  cmake -S . -B build-fuzz -G Ninja "${CLANG_SANITIZER_BUILD[@]}" >/dev/null
  cmake --build build-fuzz -j "$JOBS" --target scene_loader_fuzz input_timeline_fuzz save_reader_fuzz scene_dictionary
}

# Seeds made afresh from the sources: the built-in scene, the scene and timeline
# texts written in the tests, the scenario timelines and one small scene per
# component type; the scene dictionary comes from the component registry.
make_fuzz_seeds() {  # build dir
  local dir=$1 seeds=$1/seeds
  rm -rf "$seeds"
  mkdir -p "$seeds/scene" "$seeds/timeline" "$seeds/save"
  cp assets/scenes/farm.json "$seeds/scene/"
  cp fuzz/save_seed.json "$seeds/save/"
  cp tests/app/scenarios/*.json "$seeds/timeline/"
  find tests -name '*.cpp' -print0 | xargs -0 perl -0777 -ne '
    my $n = 0;
    (my $base = $ARGV) =~ s{[/.]}{_}g;
    while (/R"\((.*?)\)"/sg) {
      my $text = $1;
      my $kind = $text =~ /"events"/ ? "timeline" : $text =~ /"version"/ ? "save" : "scene";
      open(my $f, ">", "'"$seeds"'/$kind/$base" . "_" . $n++ . ".json") or die;
      print $f $text;
      close($f);
    }'
  "./$dir/bin/scene_dictionary" > "$dir/scene.dict"
  "./$dir/bin/scene_dictionary" --seeds "$seeds/scene"
}

run_fuzz() {  # build dir, seconds per target
  local dir=$1 seconds=$2
  make_fuzz_seeds "$dir"
  for target in scene_loader_fuzz input_timeline_fuzz save_reader_fuzz; do
    local kind=scene dict=(-dict="$dir/scene.dict")
    if [ "$target" = input_timeline_fuzz ]; then kind=timeline; dict=(-dict=fuzz/timeline.dict); fi
    if [ "$target" = save_reader_fuzz ]; then kind=save; dict=(-dict=fuzz/save.dict); fi
    mkdir -p "$dir/corpus/$kind" "$dir/artifacts/$kind"
    echo "== fuzzing $target for $seconds s"
    # Crashes, leaks, sanitizer reports and inputs slower than 20 s stop the run with a non-zero status.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "./$dir/bin/$target" \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="$dir/artifacts/$kind/" "$dir/corpus/$kind" "$dir/seeds/$kind"
  done
}

# The web build in build-web: the libraries built for emscripten once
# (web/deps.sh, cached in build-web/deps), then the game as a static site in
# build-web/site and its headless binary build-web/orchard-headless.js.
build_web() {
  deps "${WEB_PACKAGES[@]}"
  bash web/deps.sh
  # Debian's emcc on Debian's python (a version manager's python3 first on PATH costs
  # a quarter second a call), with its JavaScript tools' modules from Debian's node packages.
  export NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORCHARD_NATIVE_BIN="$PWD/build/bin/orchard" >/dev/null
  cmake --build build-web -j "$JOBS"
  echo "web: the site is in build-web/site (./build.sh web serve)"
}

case "${1:-}" in
  deps) deps ;;
  build) deps; build ;;
  play) shift; deps; build; exec ./build/bin/orchard "$@" ;;
  test)
    deps
    build
    run_tests build
    # One clang build serves both: the libraries carry the fuzzers' coverage
    # too, which the tests never read, and are compiled once instead of twice.
    echo "== sanitizer build (ASan + UBSan, with libFuzzer's coverage)"
    # A build-asan configured with GCC (as it was before) or without the
    # sanitizers starts afresh: when the compiler changes, CMake drops its cache
    # and with it the options given here, and the tests would run unsanitized.
    if [ -f build-asan/CMakeCache.txt ] && ! { grep -q '^CMAKE_CXX_COMPILER:.*clang++$' build-asan/CMakeCache.txt &&
        grep -q '^ORCHARD_SANITIZE:BOOL=ON$' build-asan/CMakeCache.txt; }; then
      rm -rf build-asan/CMakeCache.txt build-asan/CMakeFiles
    fi
    configure_and_build build-asan "${CLANG_SANITIZER_BUILD[@]}" -DORCHARD_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    echo "== fuzzing (libFuzzer, 45 s per target)"
    run_fuzz build-asan 45
    echo "== web build (WebAssembly): browser and node tests"
    build_web
    run_tests build-web
    ;;
  web)
    case "${2:-}" in
      "") build_web ;;
      serve)
        build_web
        exec python3 web/serve.py build-web/site "${@:3}"
        ;;
      *) echo "usage: ./build.sh web [serve [--lan]]" >&2; exit 2 ;;
    esac
    ;;
  fuzz)  # ./build.sh fuzz SECONDS: each libFuzzer target for SECONDS
    seconds=${2:-}
    if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
      echo "usage: ./build.sh fuzz SECONDS (seconds per target, 1 or more)" >&2
      exit 2
    fi
    deps
    build_fuzz
    run_fuzz build-fuzz "$seconds"
    ;;
  bench)
    deps
    build
    ./build/bin/orchard_bench "${@:2}"
    echo "== web build: simulation speed, download size, the page in headless Chromium"
    build_web
    /usr/bin/python3 bench/web/web_bench.py
    ;;
  soak)
    # An hour of game time (or the minutes given) of the autopilot, headless:
    # memory and object counts each game minute, judged by SoakSampler's rule.
    deps
    build
    ORCHARD_SOAK_MINUTES="${2:-60}" ORCHARD_SOAK_CSV=build/soak.csv ./build/bin/test_app_soak --gtest_filter='SoakTest.*'
    echo "soak: the samples are in build/soak.csv"
    ;;
  *)
    echo "usage: ./build.sh deps | build | play [game options] | test | bench | soak [minutes] | fuzz SECONDS | web [serve [--lan]]" >&2
    exit 2
    ;;
esac
