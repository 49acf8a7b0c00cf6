#!/usr/bin/env bash
# The real setup.exe under Wine: a new installation into five simulated IDEs,
# into folders of the user's own choosing with blanks in their names, then the
# uninstallation started by the uninstall entry's command line as Windows
# starts it. Afterwards the files of drive C: and the IDEs' registry keys are
# as they were before the installation, the entry's command line was quoted,
# and the uninstallation's log is in the temporary folder. The maintenance
# copy's folder, outside Program Files, is restricted to administrators
# without an error; where Wine keeps access lists, its list is read back.
# Then the same with the unattended installation and the entry's
# QuietUninstallString.
#
# With IDES "bds37+ide64" it is RAD Studio 13 with its 64-bit IDE: the
# installation registers the design-time packages under Known Packages x64
# too and puts the Win64 run-time packages into its Win64 package output folder.
#
#   wine_round_trip.sh SETUP VXAUTO INSTALLIDES TOOLS_DIR PACKAGE_DIR ARCHIVER_DIR ACCESSLIST [IDES]
set -uo pipefail
setup=$1 vxauto=$2 installides=$3 tools=$4 package=$5 archiver=$6 accesslist=$7 ides=${8:-delphi7 bcb6 bds5 bds9 bds23}
. "$(dirname "$0")/wine_prefix_copy.sh"
wine_prefix_copy "wine-round-trip${8:+-${8//[ +]/-}}"

pkg=$WINEPREFIX/drive_c/Vexorin
mkdir -p "$pkg"
cp "$package"/* "$pkg/"
cp "$setup" "$pkg/setup.exe"
cp "$archiver/7z.exe" "$archiver/7z.dll" "$pkg/"
# shellcheck disable=SC2086 # one profile a word
if ! wine "$installides" "$(winpath "$tools")" $ides >"$work/ides" 2>&1 </dev/null; then
  cat "$work/ides"
  exit 1
fi
drive_c=$(realpath "$WINEPREFIX/drive_c")
temp=$(realpath -m "$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null)")

# Every folder and file of drive C: with a digest of its content, but
# Windows' own folder, the package folder and the temporary folder. An IDE's
# EnvOptions.proj is written back in the program's own layout, and with the
# refresh flag set the IDE makes it anew from the registry: what counts there
# is that no folder of the suite is in it.
files() {
  (cd "$drive_c" &&
    find . \( -path ./windows -o -path ./Vexorin -o -path "./${temp#"$drive_c/"}" \) -prune \
      -o -type d -printf 'folder %p\n' -o -type f -print | sort |
    while IFS= read -r line; do
      case $line in
        "folder "*) echo "$line" ;;
        */EnvOptions.proj) if grep -q 'Team Samples' "$line"; then echo "with the suite $line"; else echo "$line"; fi ;;
        *) echo "$(md5sum <"$line" | cut -c1-32) $line" ;;
      esac
    done)
}
# The IDEs' keys and the product's, without the refresh flags that an
# uninstallation sets so that each IDE reads its configuration anew.
registry() {
  for key in 'HKCU\Software\Borland' 'HKCU\Software\CodeGear' 'HKCU\Software\Embarcadero'; do
    wine reg query "$key" /s 2>/dev/null | tr -d '\r' | grep -v 'ForceEnvOptionsUpdate'
  done
  for key in 'HKLM\Software\Orlenta Software' 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VxVexorinVCL'; do
    wine reg query "$key" /s /reg:32 2>/dev/null | tr -d '\r'
  done
}
files >"$work/files-before"
registry >"$work/registry-before"

examples=$(cd "$(dirname "$0")/../../examples" && pwd)

if wine "$vxauto" --timeout 300 "$(winpath "$examples/new-installation-own-folders.txt")" 'C:\Vexorin\setup.exe' >"$work/out" 2>&1 </dev/null; then
  ok "a new installation into folders of the user's choosing"
else
  fail "a new installation into folders of the user's choosing"
  cat "$work/out"
  exit 1
fi
demo="$WINEPREFIX/drive_c/users/Public/Documents/Team Samples/Vexorin Demos"
if [ -d "$demo/Sources" ]; then ok "the archive is unpacked into the demo folder"; else fail "the demo folder has no Sources"; fi

# The Uninstall folder outside Program Files: only administrators may change
# it, and the maintenance copy in it takes its list.
install_log="$WINEPREFIX/drive_c/Dev Tools/Vexorin Suite/setup.log"
if grep -qF 'Access restricted to administrators: "C:\Dev Tools\Vexorin Suite\Uninstall"' "$install_log" 2>/dev/null &&
  ! grep -q 'Cannot restrict' "$install_log"; then
  ok "the Uninstall folder is restricted to administrators without an error"
else fail "the Uninstall folder's restriction: $(grep -h 'Cannot restrict' "$install_log" 2>/dev/null)"; fi
wine "$accesslist" --keeps 'C:\vexorin-access-probe' >"$work/keeps" 2>&1 </dev/null
case $? in
  0)
    uninstall_dir='C:\Dev Tools\Vexorin Suite\Uninstall'
    lists=$(wine "$accesslist" "$uninstall_dir" "$uninstall_dir\setup.exe" 2>&1 </dev/null | tr -d '\r')
    expected="== $uninstall_dir
owner S-1-5-32-544 protected
allow S-1-5-32-544 0x001f01ff inheritable
allow S-1-5-18 0x001f01ff inheritable
allow S-1-5-32-545 0x001200a9 inheritable
== $uninstall_dir\setup.exe
owner S-1-5-32-544
allow S-1-5-32-544 0x001f01ff inherited
allow S-1-5-18 0x001f01ff inherited
allow S-1-5-32-545 0x001200a9 inherited"
    if [ "$lists" = "$expected" ]; then ok "the Uninstall folder's access list, and the maintenance copy's"
    else fail "the Uninstall folder's access list"; echo "$lists"; fi ;;
  3) echo "skip the Uninstall folder's access list: this Wine keeps no access lists (a list is set without an error and reads back as before)" ;;
  *) fail "the access-list probe"; cat "$work/keeps" ;;
esac

if [[ " $ides " == *" bds37+ide64 "* ]]; then
  lists=$(wine reg query 'HKCU\Software\Embarcadero\BDS\37.0' /s 2>/dev/null | tr -d '\r')
  # Each list's lines: its key line, then its values up to the next key.
  list() { key=$1 awk '/^HKEY/ { on = ($0 == ENVIRON["key"]) } on && !/^HKEY/' <<<"$lists"; }
  known64=$(list 'HKEY_CURRENT_USER\Software\Embarcadero\BDS\37.0\Known Packages x64')
  known32=$(list 'HKEY_CURRENT_USER\Software\Embarcadero\BDS\37.0\Known Packages')
  for package in vxVexorinDsgnD30 vxMarlinDsgnD30 vxQuillonDsgnD30 VxVexorinDsgnFireDACD30; do
    if grep -qF "Vexorin Demos\\RadStudio13x64\\$package.bpl" <<<"$known64"; then
      ok "the 64-bit IDE knows $package"
    else fail "$package is not in Known Packages x64"; fi
    if grep -qF "Vexorin Demos\\RadStudio13\\$package.bpl" <<<"$known32" &&
      ! grep -q "RadStudio13x64" <<<"$known32"; then
      ok "the 32-bit IDE knows its own $package"
    else fail "Known Packages of the 32-bit IDE for $package: $known32"; fi
  done
  bpl64=$(find "$drive_c/users/Public/Documents/Embarcadero/Studio/37.0" -ipath '*/Bpl/Win64/*.bpl' -printf '%f\n' | sort |
    tr '\n' ' ')
  if [ "$bpl64" = "VxVexorinADOD30.bpl VxVexorinDbExD30.bpl VxVexorinFireDACD30.bpl VxVexorinIBExD30.bpl vxMarlinD30.bpl vxQuillonD30.bpl vxVexorinD30.bpl " ]; then
    ok "the Win64 run-time packages are in the IDE's Win64 package output folder"
  else fail "the Win64 package output folder holds: $bpl64"; fi
fi

command=$(wine reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VxVexorinVCL' /v UninstallString \
  /reg:32 2>/dev/null | tr -d '\r' | sed -n 's/^ *UninstallString *REG_SZ *//p')
if [ "$command" = '"C:\Dev Tools\Vexorin Suite\Uninstall\setup.exe"' ]; then ok "the uninstall entry's command line is quoted"
else fail "the uninstall entry's command line: [$command]"; fi

if [ -n "$command" ] &&
  wine "$vxauto" --timeout 300 --command-line "$command" "$(winpath "$examples/uninstall.txt")" >"$work/out" 2>&1 </dev/null
then
  ok "the uninstallation from the uninstall entry"
else
  fail "the uninstallation from the uninstall entry"
  cat "$work/out"
fi

files >"$work/files-after"
registry >"$work/registry-after"
if diff "$work/files-before" "$work/files-after" >"$work/files-diff"; then ok "drive C: is as before the installation"
else fail "drive C: is not as before the installation"; head -40 "$work/files-diff"; fi
if diff "$work/registry-before" "$work/registry-after" >"$work/registry-diff"; then
  ok "the IDEs' keys are as before the installation, and the product's are gone"
else fail "the registry is not as before the installation"; head -40 "$work/registry-diff"; fi
if [ -n "$temp" ] && grep -rlq 'Info\]Uninstall completed' "$temp" 2>/dev/null; then
  ok "the uninstallation's log is in the temporary folder"
else fail "no log of the uninstallation in the temporary folder ($temp)"; fi

# As a deployment tool does it: the unattended installation, started from a
# folder of drive C: with its log relative to that folder, then the entry's
# QuietUninstallString started as it stands, with a log at a full path.
# Afterwards the machine is as before again, and a second uninstallation has
# nothing to do.
entry='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VxVexorinVCL'
value() { # name: the entry's value as reg query prints it (type and data)
  wine reg query "$entry" /v "$1" /reg:32 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *//p"
}
(cd "$drive_c/users/Public" &&
  timeout 300 wine 'C:\Vexorin\setup.exe' --autoinstall --autoclose '--log=Deployment Logs\install.log' \
    >"$work/out" 2>&1 </dev/null)
rc=$?
if [ $rc -eq 0 ]; then ok "--autoinstall --autoclose: exit code 0"; else fail "--autoinstall --autoclose: exit code $rc"; cat "$work/out"; fi
if grep -q 'Info\]Installation completed' "$drive_c/users/Public/Deployment Logs/install.log" 2>/dev/null; then
  ok "--log= relative to the start folder: the installation's log is there"
else fail "no log at C:\users\Public\Deployment Logs\install.log"; cat "$work/out"; fi
rm -rf "$drive_c/users/Public/Deployment Logs"

quiet=$(value QuietUninstallString | sed -n 's/^REG_SZ *//p')
check_value() { # name, expected "TYPE DATA" pattern
  local got
  got=$(value "$1" | tr -s ' ')
  if [[ $got =~ $2 ]]; then ok "the uninstall entry's $1: $got"; else fail "the uninstall entry's $1: [$got]"; fi
}
check_value QuietUninstallString '^REG_SZ "C:\\[^"]*\\Uninstall\\setup\.exe" --autouninstall --autoclose$'
check_value InstallDate "^REG_SZ $(date +%Y%m%d)\$"
check_value NoRepair '^REG_DWORD 0x1$'
check_value EstimatedSize '^REG_DWORD 0x[0-9a-f]{3,}$'

: >"$work/empty.txt"
if [ -n "$quiet" ]; then
  wine "$vxauto" --timeout 300 --command-line "$quiet \"--log=C:\\Deployment Logs\\uninstall.log\"" \
    "$(winpath "$work/empty.txt")" >"$work/out" 2>&1 </dev/null
  rc=$?
else rc=-1; fi
if [ $rc -eq 0 ]; then ok "the QuietUninstallString as Windows starts it: exit code 0"
else fail "the QuietUninstallString [$quiet]: exit code $rc"; cat "$work/out"; fi
if grep -q 'Info\]Uninstall completed' "$drive_c/Deployment Logs/uninstall.log" 2>/dev/null; then
  ok "--log= at a full path: the uninstallation's log is there"
else fail "no log at C:\Deployment Logs\uninstall.log"; fi
rm -rf "$drive_c/Deployment Logs"

files >"$work/files-after"
registry >"$work/registry-after"
if diff "$work/files-before" "$work/files-after" >"$work/files-diff"; then ok "drive C: is as before the unattended installation"
else fail "drive C: is not as before the unattended installation"; head -40 "$work/files-diff"; fi
if diff "$work/registry-before" "$work/registry-after" >"$work/registry-diff"; then
  ok "the registry is as before the unattended installation"
else fail "the registry is not as before the unattended installation"; head -40 "$work/registry-diff"; fi

timeout 300 wine 'C:\Vexorin\setup.exe' --autouninstall --autoclose >"$work/out" 2>&1 </dev/null
rc=$?
if [ $rc -eq 5 ]; then ok "a second --autouninstall has nothing to do: exit code 5"
else fail "a second --autouninstall: exit code $rc, not 5"; cat "$work/out"; fi
exit $status
