#!/usr/bin/env bash
# Builds setup.exe twice from this clone's tracked files, copied into two
# folders of different names and depths, and compares the two files byte for
# byte: a build must not depend on where or when it runs. ccache is off, so
# that each build compiles every object itself.
#   scripts/check-reproducible.sh
# Prints both SHA-256 sums; exits non-zero when they differ, keeping the two
# build folders for a look (objdump -x, cmp -l).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

work=$(mktemp -d /tmp/vexorin-repro-XXXXXX)
keep=0
cleanup() { [ $keep = 1 ] || rm -rf "$work"; }
trap cleanup EXIT

build() { # folder
  local src=$1
  mkdir -p "$src"
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$src"
  (cd "$src" && CCACHE_DISABLE=1 cmake --preset mingw >"$src/configure.log" 2>&1 &&
     CCACHE_DISABLE=1 cmake --build build/mingw --target setup >"$src/build.log" 2>&1) ||
    { keep=1; tail -30 "$src/configure.log" "$src/build.log" 2>/dev/null; echo "check-reproducible: the build in $src failed" >&2; exit 1; }
}

first=$work/a/vexorin
second=$work/second-build/other/setup-sources
build "$first"
build "$second"
exe=build/mingw/Install/setup.exe
sha256sum "$first/$exe" "$second/$exe" | sed "s|$work/||"
if cmp -s "$first/$exe" "$second/$exe"; then
  echo "check-reproducible: the two builds of setup.exe are the same"
else
  keep=1
  echo "check-reproducible: the two builds of setup.exe differ (kept in $work); first differing bytes:" >&2
  cmp -l "$first/$exe" "$second/$exe" | head -20 >&2 || true
  exit 1
fi
