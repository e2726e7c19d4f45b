#!/usr/bin/env bash
# Builds the libraries the browser build needs and emscripten does not ship
# (SDL2, FreeType, PCRE2, SQLite) from Debian's own source packages, into a
# cache outside the work tree. Each library is rebuilt only when Debian's
# version of it changes; nothing is downloaded from anywhere but apt.
#
#   scripts/web-deps.sh            prints the prefix on its last line
#   MINER_WEB_CACHE=DIR            cache folder (default ~/.cache/miner-web)
set -euo pipefail

CACHE="${MINER_WEB_CACHE:-$HOME/.cache/miner-web}"
PREFIX="$CACHE/prefix"
SRC="$CACHE/src"
JOBS="${MINER_JOBS:-$(nproc)}"
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$SRC"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# apt fetches source packages only with a deb-src entry: add one beside the
# system's deb822 entry, with the same URIs, suites and key.
ensure_deb_src() {
  if apt-get source --download-only --print-uris libsdl2 >/dev/null 2>&1; then
    return
  fi
  local system=/etc/apt/sources.list.d/debian.sources
  if [ ! -f "$system" ]; then
    echo "web-deps: no $system to take the source entry from; add a deb-src entry by hand" >&2
    exit 1
  fi
  sed 's/^Types: deb$/Types: deb-src/' "$system" | $SUDO tee /etc/apt/sources.list.d/miner-deb-src.sources >/dev/null
  $SUDO apt-get update -qq
}

# The version apt would fetch for source package $1.
source_version() {
  apt-cache showsrc "$1" | awk '/^Version:/ { print $2; exit }'
}

# Unpacks source package $1 into $SRC/$1-$version and prints that folder.
# apt checks the files against the signed index when it downloads them.
unpack() {
  local name=$1 version=$2 dir="$SRC/$1-$2"
  if [ ! -d "$dir" ]; then
    local tmp
    tmp=$(mktemp -d "$SRC/fetch.XXXXXX")
    (cd "$tmp" && apt-get source -o APT::Sandbox::User=root --download-only -qq "$name=$version" >/dev/null &&
      dpkg-source -x --no-check ./*.dsc src >/dev/null)
    mv "$tmp/src" "$dir"
    rm -rf "$tmp"
  fi
  echo "$dir"
}

# Runs "build_$2" for source package $1 unless this version is already built.
build_once() {
  local name=$1 builder=$2 version stamp
  version=$(source_version "$name")
  [ -n "$version" ] || { echo "web-deps: apt knows no source package $name" >&2; exit 1; }
  stamp="$PREFIX/.built-$name"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
    return
  fi
  echo "web-deps: building $name $version" >&2
  local dir
  dir=$(unpack "$name" "$version")
  "build_$builder" "$dir" >"$CACHE/$name.log" 2>&1 || {
    echo "web-deps: $name failed; see $CACHE/$name.log" >&2
    tail -20 "$CACHE/$name.log" >&2
    exit 1
  }
  echo "$version" >"$stamp"
}

cmake_build() {
  local dir=$1
  shift
  rm -rf "$dir/build-web"
  # Configure checks that run a test program run it in node; this node
  # refuses the flag emcmake would add and must not fetch the .wasm as a URL.
  emcmake cmake -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node);--no-experimental-fetch" \
    -S "$dir" -B "$dir/build-web" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" "$@"
  cmake --build "$dir/build-web" -j "$JOBS"
  cmake --install "$dir/build-web"
}

build_sdl2() {
  cmake_build "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_freetype() {
  PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" cmake_build "$1" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_pcre2() {
  cmake_build "$1" -DBUILD_SHARED_LIBS=OFF -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_BUILD_PCRE2GREP=OFF \
    -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF \
    -DPCRE2_SUPPORT_LIBEDIT=OFF -DPCRE2_SUPPORT_LIBREADLINE=OFF
}

build_ogg() {
  cmake_build "$1" -DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
}

build_vorbis() {
  cmake_build "$1" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF
}

build_flac() {
  cmake_build "$1" -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
    -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DBUILD_CXXLIBS=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF
}

# Opus's CMake files are incomplete in its release; its configure script works
# (the host triple only tells it that it is cross-compiling).
build_opus() {
  (cd "$1" && emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$PREFIX" --disable-shared --enable-static \
    --disable-extra-programs --disable-doc --disable-stack-protector --disable-intrinsics --disable-rtcd &&
    emmake make -j "$JOBS" install)
}

# libsndfile decodes the game's Ogg Vorbis sounds, as on the desktop.
build_sndfile() {
  PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" cmake_build "$1" -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON \
    -DENABLE_MPEG=OFF -DINSTALL_MANPAGES=OFF -DCMAKE_PREFIX_PATH="$PREFIX"
}

# Debian's SQLite source has no amalgamation: make one with the host's
# compiler, then compile it alone with emcc.
build_sqlite() {
  local dir=$1
  (cd "$dir" && { [ -f sqlite3.c ] || { ./configure >/dev/null && make sqlite3.c >/dev/null; }; })
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$dir/sqlite3.c" -o "$dir/sqlite3.o"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$dir/sqlite3.o"
  cp "$dir/sqlite3.h" "$dir/sqlite3ext.h" "$PREFIX/include/"
}

# Header-only libraries come from the host's packages; copy only their own
# folders (the host's /usr/include as a whole would break emcc's libc).
copy_headers() {
  local d
  for d in nlohmann glm fmt stb CLI; do
    if [ -d "/usr/include/$d" ] && [ ! -d "$PREFIX/include/$d" ]; then
      cp -r "/usr/include/$d" "$PREFIX/include/"
    fi
  done
  # The glTF reader: one header, compiled by engine/render/TinyGltfBuild.cpp.
  if [ -f /usr/include/tiny_gltf.h ] && [ ! -f "$PREFIX/include/tiny_gltf.h" ]; then
    cp /usr/include/tiny_gltf.h "$PREFIX/include/"
  fi
}

# Debian's libstb is the single-file libraries compiled once; do the same with
# emcc, from the host package's headers, whenever that package changes.
build_stb() {
  local version stamp="$PREFIX/.built-stb" dir="$CACHE/stb"
  version=$(dpkg-query -W -f='${Version}' libstb-dev)
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
    return
  fi
  mkdir -p "$dir"
  cat >"$dir/stb.c" <<'STB'
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>
STB
  emcc -O2 -I"$PREFIX/include/stb" -c "$dir/stb.c" -o "$dir/stb.o"
  emar rcs "$PREFIX/lib/libstb.a" "$dir/stb.o"
  echo "$version" >"$stamp"
}

ensure_deb_src
build_once libsdl2 sdl2
build_once freetype freetype
build_once pcre2 pcre2
build_once sqlite3 sqlite
build_once libogg ogg
build_once libvorbis vorbis
build_once flac flac
build_once opus opus
build_once libsndfile sndfile
copy_headers
build_stb
echo "$PREFIX"
