#!/usr/bin/env bash
# The real setup.exe under Wine: a new installation into five simulated IDEs,
# into folders of the user's own choosing with blanks in their names, then the
# uninstallation started by the uninstall entry's command line as Windows
# starts it. Afterwards the files of drive C: and the IDEs' registry keys are
# as they were before the installation, the entry's command line was quoted,
# and the uninstallation's log is in the temporary folder. The maintenance
# copy's folder, outside Program Files, is restricted to administrators
# without an error; where Wine keeps access lists, its list is read back.
#
#   wine_round_trip.sh SETUP VXAUTO INSTALLIDES TOOLS_DIR PACKAGE_DIR ARCHIVER_DIR ACCESSLIST
set -uo pipefail
setup=$1 vxauto=$2 installides=$3 tools=$4 package=$5 archiver=$6 accesslist=$7
. "$(dirname "$0")/wine_prefix_copy.sh"
wine_prefix_copy wine-round-trip

pkg=$WINEPREFIX/drive_c/Vexorin
mkdir -p "$pkg"
cp "$package"/* "$pkg/"
cp "$setup" "$pkg/setup.exe"
cp "$archiver/7z.exe" "$archiver/7z.dll" "$pkg/"
if ! wine "$installides" "$(winpath "$tools")" delphi7 bcb6 bds5 bds9 bds23 >"$work/ides" 2>&1 </dev/null; then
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
exit $status
