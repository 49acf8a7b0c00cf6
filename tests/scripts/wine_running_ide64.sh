#!/usr/bin/env bash
# A running 64-bit IDE under Wine: a real 64-bit process, copied as
# bin64\bds.exe into a simulated RAD Studio 12, keeps the unattended
# installation from passing the IDE page (exit code 6, nothing changed);
# --ignore-ide lets it through. A 32-bit program cannot list the modules of a
# 64-bit process, so this holds only when the process's image path is asked.
#
#   wine_running_ide64.sh SETUP INSTALLIDES TOOLS PACKAGE_DIR ARCHIVER_DIR SLEEP64
set -uo pipefail
setup=$1 installides=$2 tools=$3 package=$4 archiver=$5 sleep64=$6
. "$(dirname "$0")/wine_prefix_copy.sh"
wine_prefix_copy running-ide64

product='HKLM\Software\Orlenta Software\Vexorin'
state() { # what a run could have changed: the product key and the installation folder
  wine reg query "$product" /s /reg:32 2>&1 | tr -d '\r'
  ls -R "$WINEPREFIX/drive_c/Program Files (x86)/Orlenta Software" 2>&1
}

pkg=$WINEPREFIX/drive_c/Vexorin
mkdir -p "$pkg"
cp "$package"/* "$pkg/"
cp "$setup" "$pkg/setup.exe"
cp "$archiver/7z.exe" "$archiver/7z.dll" "$pkg/"
if ! wine "$installides" "$(winpath "$tools")" bds23 >"$work/ides" 2>&1 </dev/null; then
  cat "$work/ides"
  exit 1
fi
root=$(awk '$1 == "bds23" { $1 = ""; sub(/^ /, ""); print }' "$work/ides" | tr -d '\r')
root=${root%\\}
bin64=$(winepath -u "$root\\bin64" 2>/dev/null | tr -d '\r')
mkdir -p "$bin64"
cp "$sleep64" "$bin64/bds.exe"

wine "$bin64/bds.exe" </dev/null >/dev/null 2>&1 &
ide=$!
# Wine shows a process to the host under its Windows path.
running() { ps -eo args | grep -qiF -- "$root\\bin64\\bds.exe"; }
for _ in $(seq 100); do running && break; sleep 0.2; done
if running; then ok "the 64-bit bin64\\bds.exe runs"; else
  fail "the 64-bit bin64\\bds.exe does not run"; exit 1; fi
before=$(state)

wine "$pkg/setup.exe" --autoinstall --autoclose >"$work/out" 2>&1 </dev/null
rc=$?
if [ $rc -eq 6 ]; then ok "the running 64-bit IDE refuses the run (exit code 6)"; else
  fail "with the 64-bit IDE running: exit code $rc, not 6"; cat "$work/out"; fi
wanted="Embarcadero RAD Studio 12 Win32 (Enterprise) IDE is running. Please close it before continue."
if grep -qF "$wanted" <(tr -d '\r' <"$work/out"); then ok "it names the running IDE"; else
  fail "it names the running IDE"; cat "$work/out"; fi
if [ "$(state)" = "$before" ]; then ok "the refused run changed nothing"; else fail "the refused run changed something"; fi

wine "$pkg/setup.exe" --autoinstall --autoclose --ignore-ide >"$work/out" 2>&1 </dev/null
rc=$?
if [ $rc -eq 0 ]; then ok "--ignore-ide lets the run through"; else
  fail "with --ignore-ide: exit code $rc, not 0"; cat "$work/out"; fi
if grep -qF 'Vexorin\Embarcadero RAD Studio 12 Win32 (Enterprise)' <(state); then
  ok "the IDE got the suite"; else fail "the IDE got the suite"; state; fi

kill $ide 2>/dev/null
wait $ide
exit $status
