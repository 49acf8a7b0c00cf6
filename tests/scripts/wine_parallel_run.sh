#!/usr/bin/env bash
# The real setup.exe under Wine: the IDEs built side by side (--jobs=3) leave
# the machine as the IDEs built one after the other (--jobs=1). Two copies of
# the test prefix get the same simulated IDEs and an unattended installation
# each, with slowed stand-in tools so that the builds overlap; afterwards the
# IDEs' and the product's registry keys, the files the installation wrote on
# drive C: (the system folder's suite packages among them) and setup.log,
# with its times and the prefix copy's name masked, are the same in both;
# shortcuts by their texts.
#
#   wine_parallel_run.sh SETUP INSTALLIDES TOOLS_DIR PACKAGE_DIR ARCHIVER_DIR [IDES]
set -uo pipefail
setup=$1 installides=$2 tools=$3 package=$4 archiver=$5 ides=${6:-delphi7 bds5 bds23}
here=$(cd "$(dirname "$0")" && pwd)
results=$(mktemp -d /tmp/vexorin-parallel-run-XXXXXX)
trap 'rm -rf "$results"' EXIT
status=0

# The machine after one run, into $results/JOBS: its files with a digest of
# their content (setup.log with its times masked) and its registry keys.
# Runs in a subshell: the prefix copy goes with it.
run() {
  local jobs=$1 out=$results/$1
  . "$here/wine_prefix_copy.sh"
  wine_prefix_copy "wine-parallel-run-jobs$jobs"
  local pkg=$WINEPREFIX/drive_c/Vexorin
  mkdir -p "$pkg" "$out"
  cp "$package"/* "$pkg/"
  cp "$setup" "$pkg/setup.exe"
  cp "$archiver/7z.exe" "$archiver/7z.dll" "$pkg/"
  # shellcheck disable=SC2086 # one profile a word
  if ! wine "$installides" "$(winpath "$tools")" $ides >"$out/ides" 2>&1 </dev/null; then
    cat "$out/ides"
    return 1
  fi
  local drive_c temp
  drive_c=$(realpath "$WINEPREFIX/drive_c")
  temp=$(realpath -m "$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null)")

  VEXORIN_STANDIN_DELAY_MS=100 timeout 600 wine 'C:\Vexorin\setup.exe' --autoinstall --autoclose "--jobs=$jobs" \
    >"$out/setup" 2>&1 </dev/null
  echo "$?" >"$out/exit-code"

  # Every folder and file of drive C: but Windows' own folder, the package
  # folder and the temporary folder, then the suite's packages in the system
  # folders.
  (cd "$drive_c" &&
    {
      find . \( -path ./windows -o -path ./Vexorin -o -path "./${temp#"$drive_c/"}" \) -prune \
        -o -type d -printf 'folder %p\n' -o -type f -print
      find ./windows/system32 ./windows/syswow64 -maxdepth 1 -iname 'vx*.bpl' -print 2>/dev/null
    } | sort |
    while IFS= read -r line; do
      case $line in
        "folder "*) echo "$line" ;;
        */setup.log)
          sed -E -e 's/^\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]{12}, /[time, /' \
            -e 's/vexorin-wine-parallel-run-jobs[0-9]+-[A-Za-z0-9]{6}/<prefix copy>/g' "$line" >"$out/setup.log"
          echo "$(md5sum <"$out/setup.log" | cut -c1-32) $line"
          ;;
        # A shortcut holds its target's file times, which differ from run to
        # run: its texts count (target, arguments, folder, description).
        *.lnk) echo "$({ strings -n 8 "$line" && strings -n 8 -e l "$line"; } | md5sum | cut -c1-32) $line" ;;
        *) echo "$(md5sum <"$line" | cut -c1-32) $line" ;;
      esac
    done) >"$out/files"
  for key in 'HKCU\Software\Borland' 'HKCU\Software\CodeGear' 'HKCU\Software\Embarcadero'; do
    wine reg query "$key" /s 2>/dev/null | tr -d '\r'
  done >"$out/registry"
  for key in 'HKLM\Software\Orlenta Software' 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VxVexorinVCL'; do
    wine reg query "$key" /s /reg:32 2>/dev/null | tr -d '\r'
  done >>"$out/registry"
}

start=$SECONDS
(run 1) || exit 1
(run 3) || exit 1
echo "the two runs took $((SECONDS - start)) s"

for jobs in 1 3; do
  code=$(cat "$results/$jobs/exit-code")
  if [ "$code" = 0 ]; then echo "ok   --jobs=$jobs: exit code 0"
  else echo "FAIL --jobs=$jobs: exit code $code"; cat "$results/$jobs/setup"; status=1; fi
done
if grep -q 'Info\]Installation completed' "$results/3/setup.log" 2>/dev/null; then
  echo "ok   the parallel run's setup.log says the installation completed"
else echo "FAIL the parallel run wrote no setup.log that says the installation completed"; status=1; fi
# The comparison means something only with what the installation wrote.
packages=$(grep -ci '/windows/sys[a-z0-9]*/vx[^/]*\.bpl$' "$results/1/files")
outputs=$(grep -ci '\.dcu$' "$results/1/files")
if [ "$packages" -gt 0 ] && [ "$outputs" -gt 0 ]; then
  echo "ok   the installation wrote $packages suite packages into the system folder and $outputs compiled units"
else echo "FAIL the serial run wrote no suite package into the system folder or no compiled unit"; status=1; fi
if [ -s "$results/1/registry" ] && diff "$results/1/registry" "$results/3/registry" >"$results/registry-diff"; then
  echo "ok   the registry keys are the same after --jobs=1 and --jobs=3"
else echo "FAIL the registry keys differ between --jobs=1 and --jobs=3"; head -40 "$results/registry-diff"; status=1; fi
if diff "$results/1/files" "$results/3/files" >"$results/files-diff"; then
  echo "ok   the files of drive C: are the same after --jobs=1 and --jobs=3, setup.log but for its times"
else
  echo "FAIL the files of drive C: differ between --jobs=1 and --jobs=3"
  head -40 "$results/files-diff"
  diff "$results/1/setup.log" "$results/3/setup.log" | head -40
  status=1
fi
exit $status
