# Sourced by the Wine test scripts: a copy of the test prefix for one test
# (files linked, the registry copied), so what the test installs goes with the
# copy, and the verdict helpers.
#
#   wine_prefix_copy NAME    makes $work (removed on exit, with its wineserver)
#                            and $work/prefix with its home $work/prefix-home,
#                            and exports WINEPREFIX, HOME, WINEDEBUG and
#                            WINEDLLOVERRIDES
#   ok TEXT / fail TEXT      print a verdict; fail sets status=1
#   winpath PATH             the Windows form of a host path

status=0
ok() { echo "ok   $1"; }
fail() { echo "FAIL $1"; status=1; }
winpath() { winepath -w "$1" 2>/dev/null | tr -d '\r'; }

wine_prefix_copy() {
  local here prefix registry hive
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  prefix=${WINEPREFIX:-$here/../../build/mingw/wineprefix}
  [ -f "$prefix/system.reg" ] || { echo "no Wine prefix at $prefix: run scripts/wine-tests.sh"; exit 1; }
  [ -n "${DISPLAY:-}" ] || { echo "no display: run under xvfb-run (scripts/wine-tests.sh does)"; exit 1; }
  work=$(mktemp -d "/tmp/vexorin-$1-XXXXXX")
  trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
  # The registry from before the other tests (scripts/wine-tests.sh saves it):
  # the live one may hold what a test is installing just now.
  registry=${VEXORIN_WINE_REGISTRY:-$prefix}
  cp -al "$prefix" "$work/prefix"
  for hive in "$work"/prefix/*.reg; do cp --remove-destination "$registry/$(basename "$hive")" "$hive"; done
  export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # A home folder of its own in $work: the copy's Documents, Desktop and
  # Recycle Bin stay with it.
  . "$here/../../scripts/wine-home.sh"
  wine_home
  wineserver -p 5
}
