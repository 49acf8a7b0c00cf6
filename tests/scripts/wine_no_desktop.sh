#!/usr/bin/env bash
# setup.exe where no window can be made (Wine without its desktop process):
# the program says what failed on standard error, ends with exit code 2
# (cannot start) by itself, and changes nothing.
#
#   wine_no_desktop.sh SETUP PACKAGE_DIR
set -uo pipefail
setup=$1 package=$2
. "$(dirname "$0")/wine_prefix_copy.sh"
wine_prefix_copy no-desktop
# The copy has a wineserver of its own; with explorer.exe disabled it gets no desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;explorer.exe=d"

pkg=$WINEPREFIX/drive_c/Vexorin
mkdir -p "$pkg"
cp "$package"/* "$pkg/"
cp "$setup" "$pkg/setup.exe"
# Into a file, not a pipe: the first Wine program of the copy starts Wine's
# services, which keep its output handles open.
state() {
  wine reg query 'HKLM\Software\Orlenta Software' /s /reg:32 >"$work/state" 2>&1 </dev/null
  tr -d '\r' <"$work/state"
}
before=$(state)

wanted='setup: Setup cannot show its window: CreateWindowExW failed with system error'
for args in "" "--autoinstall --autoclose"; do
  # shellcheck disable=SC2086 # the arguments are words
  timeout 60 wine "$pkg/setup.exe" $args >"$work/out" 2>&1 </dev/null
  rc=$?
  if [ $rc -eq 2 ]; then ok "setup.exe $args: exit code 2"; else fail "setup.exe $args: exit code $rc, not 2"; fi
  if grep -qF "$wanted" <(tr -d '\r' <"$work/out"); then ok "setup.exe $args: it says what failed"; else
    fail "setup.exe $args: it says what failed"; cat "$work/out"; fi
  if grep -q 'terminate called' "$work/out"; then fail "setup.exe $args: an uncaught exception"; fi
done
if [ "$(state)" = "$before" ]; then ok "nothing changed"; else fail "something changed"; fi
exit $status
