#!/usr/bin/env bash
# Cross-builds PCRE2, pugixml, GoogleTest and Google Benchmark for i686-w64-mingw32 (posix threads,
# static) from Debian's source packages. Output: <prefix>/{include,lib,lib/cmake}.
# Also the archiver the Windows build's tests run: 7z.exe with 7z.dll from
# Debian's 7zip source, in <prefix>/7zip.
# A stamp per library keeps later runs from rebuilding; it holds the library's
# recipe (this script's version below and the library's build arguments), so a
# changed recipe rebuilds that library. Raise recipe_version when a change of
# this script must rebuild every library.
set -euo pipefail
recipe_version=2

prefix=${1:?usage: build-mingw-deps.sh PREFIX}
here=$(cd "$(dirname "$0")" && pwd)
toolchain="$here/../cmake/mingw-i686.cmake"
mkdir -p "$prefix"
mkdir -p "$prefix/../mingw-src"
src_root=$(cd "$prefix/../mingw-src" && pwd) # the path the compiler sees, for -ffile-prefix-map

build_one() { # name, source package, extra cmake args...
  local name=$1 pkg=$2
  shift 2
  local stamp="$prefix/.$name.done" recipe="recipe $recipe_version: $pkg $*"
  [ "$(cat "$stamp" 2>/dev/null)" = "$recipe" ] && return 0
  echo "build-mingw-deps: building $name"
  local work="$src_root/$pkg"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get source -qq --download-only "$pkg" >/dev/null 2>&1 \
     && dpkg-source -x --skip-patches "$(ls ./*.dsc | head -n1)" src >/dev/null 2>&1 \
     || { cd "$work" && apt-get source -qq "$pkg" >/dev/null; })
  local src
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
  # The build folder stays out of the objects (__FILE__ in gtest's messages):
  # the libraries are the same on every machine.
  cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$work/=" -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$work/=" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log"; exit 1; }
  cmake --build "$work/build" >"$work/build.log" 2>&1 || { tail -50 "$work/build.log"; exit 1; }
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
  printf '%s\n' "$recipe" >"$stamp"
}

build_one pcre2 pcre2 -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
  -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_STATIC_RUNTIME=ON
build_one pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF
build_one googletest googletest -Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=ON
build_one benchmark benchmark -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON

# The archiver for Windows: the console front end and the format library.
build_7zip() {
  local stamp="$prefix/.7zip.done" recipe="recipe $recipe_version: 7zip"
  [ "$(cat "$stamp" 2>/dev/null)" = "$recipe" ] && return 0
  echo "build-mingw-deps: building 7-Zip"
  local work="$src_root/7zip"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get source -qq --download-only 7zip >/dev/null 2>&1 \
     && dpkg-source -x --skip-patches "$(ls ./*.dsc | head -n1)" src >/dev/null 2>&1)
  local flags=(-f ../../cmpl_gcc.mak IS_MINGW=1 DISABLE_RAR=1 CROSS_COMPILE=i686-w64-mingw32-
               RC=i686-w64-mingw32-windres MY_MKDIR="mkdir -p" RM="rm -f")
  local part
  for part in Bundles/Format7zF UI/Console; do
    make -C "$work/src/CPP/7zip/$part" -j"$(nproc)" "${flags[@]}" >"$work/build.log" 2>&1 \
      || { tail -50 "$work/build.log"; exit 1; }
  done
  mkdir -p "$prefix/7zip"
  cp "$work/src/CPP/7zip/Bundles/Format7zF/b/g/7z.dll" "$work/src/CPP/7zip/UI/Console/b/g/7z.exe" "$prefix/7zip/"
  rm -rf "$work"
  printf '%s\n' "$recipe" >"$stamp"
}
build_7zip
