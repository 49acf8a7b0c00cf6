#!/usr/bin/env bash
# Whole runs of the real setup.exe under Wine, clicked through from outside by
# vxauto with the example scripts: a new installation into five simulated IDEs
# installed in the Wine prefix, an update, maintenance and an uninstallation,
# and a run cancelled while it works; then the registry and the files. Then
# unattended runs (--autoupdate, --autoinstall) with their exit codes, and
# that those which cannot succeed end by themselves within a minute.
# Runs in a copy of the test prefix (files linked, the registry copied), so
# what it installs goes with the copy.
#
#   wine_wizard_runs.sh SETUP VXAUTO INSTALLIDES TOOLS_DIR PACKAGE_DIR ARCHIVER_DIR EXAMPLES_DIR TESTCHILD ACCESSLIST
set -uo pipefail
setup=$1 vxauto=$2 installides=$3 tools=$4 package=$5 archiver=$6 examples=$7 testchild=$8 accesslist=$9
. "$(dirname "$0")/wine_prefix_copy.sh"
wine_prefix_copy wine-runs

check() { # description, text, pattern (fixed string)
  if grep -qF -- "$3" <<<"$2"; then ok "$1"; else fail "$1"; echo "---- wanted: $3"; echo "$2" | head -40; fi
}
check_not() { # description, text, pattern
  if grep -qF -- "$3" <<<"$2"; then fail "$1"; echo "---- unwanted: $3"; else ok "$1"; fi
}
reg32() { wine reg query "$1" /s /reg:32 2>/dev/null | tr -d '\r'; }
reg64() { wine reg query "$1" /s 2>/dev/null | tr -d '\r'; }

pkg=$WINEPREFIX/drive_c/Vexorin
mkdir -p "$pkg"
cp "$package"/* "$pkg/"
cp "$setup" "$pkg/setup.exe"
cp "$archiver/7z.exe" "$archiver/7z.dll" "$pkg/"
install_dir="$WINEPREFIX/drive_c/Program Files (x86)/Orlentix/Vexorin"
product='HKLM\Software\Orlenta Software\Vexorin'
uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VxVexorinVCL'

if ! wine "$installides" "$(winpath "$tools")" delphi7 bcb6 bds5 bds9 bds23 >"$work/ides" 2>&1 </dev/null; then
  cat "$work/ides"
  exit 1
fi

# A step may wait for a whole run on a busy machine: the timeout only guards against a hang.
run() { # name, script file[, program]
  local started=$SECONDS
  wine "$vxauto" --timeout 300 "$(winpath "$2")" "${3:-C:\Vexorin\setup.exe}" >"$work/out" 2>&1 </dev/null
  local rc=$?
  if [ $rc -eq 0 ]; then
    ok "$1 clicked through ($((SECONDS - started)) s)"
    grep -h 'shown .* ms after the start' "$work/out" || true
  else fail "$1: exit code $rc"; cat "$work/out"; fi
}

run "new installation" "$examples/new-installation.txt"
state=$(reg32 "$product")
check "the product key names the installed version" "$state" "5.12.3.811 Professional Edition With Sources"
for ide in "C++Builder 6.0 (Enterprise)" "CodeGear RAD Studio 2007 (Enterprise)" "Delphi 7.0 (Enterprise)" \
           "Embarcadero RAD Studio 12 Win32 (Enterprise)" "Embarcadero RAD Studio XE2 Win32 (Enterprise)"; do
  check "the product key has $ide" "$state" "Vexorin\\$ide"
done
check "Delphi 7 knows the design-time package" "$(reg64 'HKCU\Software\Borland\Delphi\7.0\Known Packages')" \
  "vxVexorinDsgnD7.bpl"
check "the uninstall entry is there" "$(reg32 "$uninstall_key")" "5.12.3.811 Professional Edition With Sources"
check "the uninstall entry names the maintenance copy quoted" "$(reg32 "$uninstall_key")" \
  'UninstallString    REG_SZ    "C:\Program Files (x86)\Orlentix\Vexorin\Uninstall\setup.exe"'
if grep -q 'Info\]Installation completed' "$install_dir/setup.log" 2>/dev/null; then ok "setup.log of the run"; else
  fail "setup.log of the run"; fi

# Under Program Files the Uninstall folder keeps the list it takes from above.
check_not "the Uninstall folder under Program Files keeps its list" \
  "$(wine "$accesslist" 'C:\Program Files (x86)\Orlentix\Vexorin\Uninstall' 2>&1 </dev/null | tr -d '\r')" " protected"

printf '5.12.4.900 Professional With Sources\r\n' >"$pkg/version"
run "update" "$examples/update.txt"
check "the update recorded the new version" "$(reg32 "$product")" "5.12.4.900 Professional Edition With Sources"

run "maintenance" "$examples/maintenance.txt"
state=$(reg32 "$product")
check "maintenance added XE2 Win64" "$state" "Embarcadero RAD Studio XE2 Win64 (Enterprise)"
check_not "maintenance took Delphi 7 out" "$state" "Delphi 7.0"
check_not "Delphi 7 no longer knows the package" "$(reg64 'HKCU\Software\Borland\Delphi\7.0\Known Packages')" \
  "vxVexorin"

# The uninstallation as Windows starts it: the program the entry names, its quotes taken off.
uninstaller=$(reg32 "$uninstall_key" | sed -n 's/^ *UninstallString *REG_SZ *"\(.*\)"$/\1/p')
temp_dir=$(winepath -u "$(wine cmd /c 'echo %TEMP%' 2>/dev/null </dev/null | tr -d '\r')")
rm -f "$temp_dir/VexorinUninstall.log"
run "uninstallation" "$examples/uninstall.txt" "$uninstaller"
if grep -q 'Info\]Uninstall completed' "$temp_dir/VexorinUninstall.log" 2>/dev/null; then
  ok "the uninstallation's log is in the temporary folder"; else fail "the uninstallation's log is in the temporary folder"; fi
check_not "the product key is gone" "$(reg32 "$product")" "InstalledVersion"
check_not "the uninstall entry is gone" "$(reg32 "$uninstall_key")" "DisplayName"
check_not "RAD Studio 12 no longer knows the package" \
  "$(reg64 'HKCU\Software\Embarcadero\BDS\23.0\Known Packages')" "vxVexorin"

# Cancel while the run works, with every stand-in tool slow: the window
# answers while a tool runs, the run completes and the program ends without
# the finish page.
cat >"$work/cancel.txt" <<'SCRIPT'
expect "Welcome to the Vexorin Installation Wizard"
click "Next >"
check "Yes, I accept this agreement"
click "Next >"
click "Next >"
click "Next >"
click "Next >"
click "Next >"
expect "Configuration"
click "Next >"
while-running click "Cancel"
SCRIPT
printf '5.12.3.811 Professional With Sources\r\n' >"$pkg/version"
export VEXORIN_STANDIN_DELAY_MS=200
run "cancel during a run with slow tools" "$work/cancel.txt"
unset VEXORIN_STANDIN_DELAY_MS
check "the cancelled run completed" "$(cat "$install_dir/setup.log" 2>/dev/null)" "Installation completed"

# Unattended runs, as deployment tools start the program: no clicks. Each must
# end by itself; one that waits is stopped after $limit seconds.
limit=300
unattended() { # name, expected exit code, arguments...
  local name=$1 want=$2 started=$SECONDS
  shift 2
  timeout "$limit" wine "$pkg/setup.exe" "$@" >"$work/out" 2>&1 </dev/null
  local rc=$?
  if [ $rc -eq 124 ]; then fail "$name: still waiting after $limit s, stopped"; cat "$work/out"
  elif [ $rc -eq "$want" ]; then ok "$name: exit code $rc ($((SECONDS - started)) s)"
  else fail "$name: exit code $rc, not $want"; cat "$work/out"; fi
}
unattended "--autoupdate with this version installed" 5 --autoupdate --autoclose
check "nothing to update" "$(tr -d '\r' <"$work/out")" "Nothing to update: the installed version is this package's version."
printf '5.12.4.900 Professional With Sources\r\n' >"$pkg/version"
unattended "--autoupdate --autoclose" 0 --autoupdate --autoclose
check "the unattended update recorded the new version" "$(reg32 "$product")" "5.12.4.900 Professional Edition With Sources"
check "the unattended run says where its log is" "$(tr -d '\r' <"$work/out")" "setup.log: C:\\Program Files (x86)\\Orlentix\\Vexorin\\setup.log"
unattended "--autoinstall --autoclose in maintenance" 0 --autoinstall --autoclose
check "every IDE has the suite" "$(reg32 "$product")" "Embarcadero RAD Studio XE2 Win64 (Enterprise)"

# Unattended runs that cannot succeed end by themselves within a minute.
limit=60
# Maintenance with every IDE left out: the IDE page cannot be passed.
before=$(reg32 "$product")
unattended "--autoinstall --autoclose in maintenance with no IDE to choose" 5 \
  --autoinstall --autoclose --ignore-delphi --ignore-bcb
check "it says there is nothing to do" "$(tr -d '\r' <"$work/out")" "Nothing to do: no IDE can be chosen (--autoinstall)."
if [ "$(reg32 "$product")" = "$before" ]; then ok "nothing changed"; else fail "the product key changed"; fi
# Delphi 7 alone (the other roots left out) with a compiler that fails.
cp "$testchild" "$WINEPREFIX/drive_c/Program Files (x86)/Borland/Delphi7/Bin/dcc32.exe"
TESTCHILD_EXIT_CODE=1 unattended "--autoinstall --autoclose with a failing compiler" 4 \
  --autoinstall --autoclose --ignore-bcb -rBDS=None
check "the log names the failed package" "$(cat "$install_dir/setup.log" 2>/dev/null)" \
  "Error compiling package: vxVexorinD7.dpk"
exit $status
