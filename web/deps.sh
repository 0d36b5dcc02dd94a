#!/usr/bin/env bash
# The web build's third-party libraries: SDL2, Bullet and Recast/Detour built once with
# emscripten from Debian's sources, as static Release libraries in build-web/deps/install,
# plus build-web/deps/headers, the header-only libraries without the rest of /usr/include.
#
#   bash web/deps.sh     build what is missing; a re-run is a quick no-op
#   . web/deps.sh        the same, and the sourcing shell keeps the emscripten environment
#
# Start over with `rm -rf build-web/deps`.

WEB_DEPS=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-web/deps

# Debian's emcc, on Debian's python: a python3 found first on PATH may be a version
# manager's wrapper, which costs a quarter second a call, and SDL's configure makes hundreds.
export EMSDK_PYTHON=/usr/bin/python3
# Debian's emcc runs its JavaScript tools with modules from Debian's node packages.
export NODE_PATH=/usr/share/nodejs
# Emscripten's C and C++ runtime comes prebuilt in Debian's package (its cache under
# /usr/share/emscripten, frozen by its config), with every variant the game links.

if [[ ${BASH_SOURCE[0]} != "$0" ]]; then
  # Sourced: build in a child shell, so that strict mode and exits stay out of the caller.
  bash "${BASH_SOURCE[0]}"
  return
fi

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."  # the repository, which ORCHARD_SOURCES_DIR may be relative to

SDL2_VERSION=2.26.5+dfsg-1
BULLET_VERSION=3.24+dfsg-2
RECAST_VERSION=1.5.1+git20210215.e75adf8
# Debian lists recastnavigation but its mirror does not serve the files, so the same
# upstream snapshot also comes from the project's shared sources, checked against this.
RECAST_ARCHIVE=recastnavigation_$RECAST_VERSION.orig.tar.gz
RECAST_SHA256=4f26981361428126441d03cb284b038dcbdffa710d5e63624325f0e6dc37b2c6
SOURCES_DIR=${ORCHARD_SOURCES_DIR:-../shared/deps}

SDL2_SRC=$WEB_DEPS/src/libsdl2-${SDL2_VERSION%-*}
BULLET_SRC=$WEB_DEPS/src/bullet-${BULLET_VERSION%-*}
RECAST_SRC=$WEB_DEPS/src/recastnavigation-$RECAST_VERSION

PREFIX=$WEB_DEPS/install
LOGS=$WEB_DEPS/logs
STAMPS=$WEB_DEPS/stamps
APT=$WEB_DEPS/apt
JOBS=$(nproc 2>/dev/null || echo 2)
# Part of every stamp: a different emscripten rebuilds everything.
EMSCRIPTEN=emscripten-$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || echo unknown)

say() { echo "web deps: $*"; }
die() { echo "web deps: $*" >&2; exit 1; }

fail() {  # log name, what failed
  echo "web deps: failed: $2" >&2
  echo "---- last 40 lines of $LOGS/$1.log" >&2
  tail -n 40 "$LOGS/$1.log" >&2
  exit 1
}

run() {  # log name, command...: the command's output goes to the log, shown in part on failure
  local log=$1; shift
  "$@" >>"$LOGS/$log.log" 2>&1 || fail "$log" "$*"
}

since() { echo "$((SECONDS - $1)) s"; }

check_tools() {
  local tool
  for tool in emcc emcmake; do
    command -v "$tool" >/dev/null ||
      die "$tool not found: install Debian's emscripten and nodejs packages (build.sh does)"
  done
  for tool in cmake ninja node; do
    command -v "$tool" >/dev/null || die "$tool not found: install Debian's build tools (build.sh does)"
  done
}

fresh() {  # name, stamp text: is that build already done?
  [[ -f $STAMPS/$1 && $(<"$STAMPS/$1") == "$2" ]]
}

stamp() {  # name, stamp text
  echo "$2" >"$STAMPS/$1"
}

# Header-only libraries, linked one by one from Debian's packages: putting /usr/include
# itself on an emscripten include path would mix the host's C library into the web's.
link_headers() {
  local dir=$WEB_DEPS/headers name
  mkdir -p "$dir"
  for name in glm nlohmann stb CLI CLI11.hpp; do
    if [[ -e /usr/include/$name ]]; then
      ln -sfn "/usr/include/$name" "$dir/$name"
    elif [[ $name != CLI11.hpp ]]; then  # the single-file form is optional
      die "/usr/include/$name missing: install libglm-dev nlohmann-json3-dev libstb-dev libcli11-dev"
    fi
  done
}

# apt with a source list and state of the build's own, so the system's lists stay untouched;
# downloads run as root, as apt's unprivileged user may not write into the build tree.
APT_OPTIONS=(-o "Dir::Etc::SourceList=$APT/sources.list" -o "Dir::Etc::SourceParts=$APT/sources.list.d"
  -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o APT::Sandbox::User=root)

apt_update() {  # once a run, and only when something is to be fetched
  [[ -n ${APT_UPDATED:-} ]] && return
  local mirror
  # shellcheck disable=SC2016  # $(SITE) is apt's field, not the shell's
  mirror=$(apt-get indextargets --format '$(SITE)' 'Release: bookworm' 'Component: main' \
    'Identifier: Packages' | head -n 1)
  mkdir -p "$APT/sources.list.d" "$APT/lists/partial" "$APT/cache/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
    "${mirror:-http://deb.debian.org/debian} bookworm main" >"$APT/sources.list"
  say "reading Debian's source index"
  run apt apt-get "${APT_OPTIONS[@]}" update
  APT_UPDATED=1
}

# apt-get source unpacks into a scratch folder, so src/ only ever holds complete trees.
apt_source() {  # package=version...
  local fetch=$APT/fetch
  command -v dpkg-source >/dev/null || die "dpkg-source not found: install Debian's dpkg-dev"
  rm -rf "$fetch" && mkdir -p "$fetch"
  if ! (cd "$fetch" && apt-get "${APT_OPTIONS[@]}" source "$@") >>"$LOGS/apt.log" 2>&1; then
    rm -rf "$fetch"
    return 1
  fi
  find "$fetch" -mindepth 1 -maxdepth 1 -type d -exec mv -t "$WEB_DEPS/src" {} +
  rm -rf "$fetch"
}

unpack_recast_archive() {
  local archive=$SOURCES_DIR/$RECAST_ARCHIVE fetch=$APT/fetch
  [[ -f $archive ]] ||
    die "recastnavigation: Debian's mirror does not serve it and $archive is missing (set ORCHARD_SOURCES_DIR)"
  echo "$RECAST_SHA256  $archive" | sha256sum --check --status ||
    die "recastnavigation: $archive does not match its pinned SHA-256; refusing it"
  rm -rf "$fetch" && mkdir -p "$fetch"
  tar -xzf "$archive" -C "$fetch"
  mv "$fetch/recastnavigation-$RECAST_VERSION" "$WEB_DEPS/src/"
  rm -rf "$fetch"
}

# Sources already unpacked are never fetched again: later runs work offline.
fetch_sources() {
  local wanted=() start=$SECONDS
  [[ -d $SDL2_SRC ]] || wanted+=("libsdl2=$SDL2_VERSION")
  [[ -d $BULLET_SRC ]] || wanted+=("bullet=$BULLET_VERSION")
  if ((${#wanted[@]})); then
    apt_update
    apt_source "${wanted[@]}" || fail apt "apt-get source ${wanted[*]}"
    say "fetched ${wanted[*]} ($(since "$start"))"
  fi
  if [[ ! -d $RECAST_SRC ]]; then
    apt_update
    if apt_source "recastnavigation=$RECAST_VERSION-1"; then
      say "fetched recastnavigation from Debian"
    else
      unpack_recast_archive
      say "recastnavigation not served by Debian's mirror: unpacked $SOURCES_DIR/$RECAST_ARCHIVE"
    fi
  fi
}

configure() {  # name, source dir, cmake options...: a fresh build folder, a fresh log
  local name=$1 src=$2; shift 2
  rm -rf "$WEB_DEPS/build/$name" && : >"$LOGS/$name.log"
  run "$name" emcmake cmake -S "$src" -B "$WEB_DEPS/build/$name" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib "$@"
}

expect() {  # name, installed files the game relies on
  local name=$1 file; shift
  for file in "$@"; do
    [[ -f $PREFIX/$file ]] || die "$name: $PREFIX/$file missing after install (see $LOGS/$name.log)"
  done
}

build_sdl2() {
  # SDL's own emscripten backends, never emcc's SDL port, which would download it.
  local options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
  local text="$SDL2_VERSION $EMSCRIPTEN ${options[*]}" start=$SECONDS
  if fresh sdl2 "$text"; then say "SDL2 ${SDL2_VERSION%+*} ready"; return; fi
  say "building SDL2 ${SDL2_VERSION%+*}"
  configure sdl2 "$SDL2_SRC" "${options[@]}"
  run sdl2 cmake --build "$WEB_DEPS/build/sdl2" -j "$JOBS"
  run sdl2 cmake --install "$WEB_DEPS/build/sdl2"
  expect sdl2 lib/libSDL2.a include/SDL2/SDL.h include/SDL2/SDL_config.h
  # The configuration this build generated, not the source tree's generic one.
  grep -q '#define SDL_VIDEO_DRIVER_EMSCRIPTEN 1' "$PREFIX/include/SDL2/SDL_config.h" ||
    die "SDL2: the installed SDL_config.h is not the emscripten build's"
  stamp sdl2 "$text"
  say "SDL2 ${SDL2_VERSION%+*} built ($(since "$start"))"
}

build_bullet() {
  # Single precision, like Debian's libbullet-dev that the desktop build links: the same
  # scalar type on both targets keeps their physics alike.
  local options=(-DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF -DINSTALL_LIBS=ON
    -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF)
  local libraries=(LinearMath BulletCollision BulletDynamics)
  local text="$BULLET_VERSION $EMSCRIPTEN ${options[*]} ${libraries[*]}" start=$SECONDS lib
  if fresh bullet "$text"; then say "Bullet ${BULLET_VERSION%+*} ready"; return; fi
  say "building Bullet ${BULLET_VERSION%+*}"
  configure bullet "$BULLET_SRC" "${options[@]}"
  run bullet cmake --build "$WEB_DEPS/build/bullet" -j "$JOBS" --target "${libraries[@]}"
  # Only the libraries built: Bullet's top-level install would want all of them.
  for lib in "${libraries[@]}"; do
    run bullet cmake --install "$WEB_DEPS/build/bullet/src/$lib"
  done
  run bullet install -m 644 "$BULLET_SRC"/src/btBullet{Collision,Dynamics}Common.h "$PREFIX/include/bullet/"
  expect bullet lib/lib{LinearMath,BulletCollision,BulletDynamics}.a \
    include/bullet/btBulletDynamicsCommon.h include/bullet/LinearMath/btScalar.h
  stamp bullet "$text"
  say "Bullet ${BULLET_VERSION%+*} built ($(since "$start"))"
}

build_recast() {
  local options=(-DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF)
  local text="$RECAST_VERSION $EMSCRIPTEN ${options[*]}" start=$SECONDS
  if fresh recast "$text"; then say "Recast/Detour ${RECAST_VERSION%+*} ready"; return; fi
  say "building Recast/Detour ${RECAST_VERSION%+*}"
  configure recast "$RECAST_SRC" "${options[@]}"
  run recast cmake --build "$WEB_DEPS/build/recast" -j "$JOBS"
  run recast cmake --install "$WEB_DEPS/build/recast"
  # Headers in include/recastnavigation/, as Debian's librecast-dev lays them out.
  expect recast lib/lib{Recast,Detour,DetourTileCache,DetourCrowd}.a \
    include/recastnavigation/{Recast,DetourNavMesh,DetourTileCache,DetourCrowd}.h
  stamp recast "$text"
  say "Recast/Detour ${RECAST_VERSION%+*} built ($(since "$start"))"
}

# The built libraries are also kept outside the work tree, so that a fresh clone on the
# same machine (CI's) takes them instead of building again. A change to this script or
# to emscripten makes a new key.
MACHINE_CACHE=${ORCHARD_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orchard-rush/web-deps}
MACHINE_CACHE=$MACHINE_CACHE/$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-16)-$EMSCRIPTEN

restore_from_machine_cache() {
  [[ -f $MACHINE_CACHE/complete && ! -d $PREFIX ]] || return 1
  cp -a "$MACHINE_CACHE/install" "$MACHINE_CACHE/stamps" "$WEB_DEPS/"
  say "libraries taken from $MACHINE_CACHE"
}

save_to_machine_cache() {
  [[ -f $MACHINE_CACHE/complete ]] && return
  # Into a scratch folder first: a half-written cache is never taken.
  local scratch=$MACHINE_CACHE.partial.$$
  mkdir -p "$scratch" && cp -a "$PREFIX" "$STAMPS" "$scratch/" && touch "$scratch/complete" &&
    rm -rf "$MACHINE_CACHE" && mv "$scratch" "$MACHINE_CACHE" || rm -rf "$scratch"
}

check_tools
mkdir -p "$WEB_DEPS/src" "$LOGS"
link_headers
restore_from_machine_cache || {
  mkdir -p "$STAMPS"
  fetch_sources
}
build_sdl2
build_bullet
build_recast
save_to_machine_cache
