#!/usr/bin/env bash
# Puts Wine's own fonts (Debian's fonts-wine) into a Wine prefix's
# C:\windows\Fonts. This Wine loads fonts from there and through fontconfig,
# not from /usr/share/wine/fonts where fonts-wine keeps them; without them the
# title bar's buttons, drawn with Marlett, show as the letters "0 1 r", and the
# dialog font (MS Shell Dlg, Tahoma) falls back to DejaVu Sans. Fonts already
# in the prefix are kept.
#   wine-fonts.sh PREFIX
set -euo pipefail
prefix=${1:?usage: wine-fonts.sh PREFIX}
source=/usr/share/wine/fonts
[ -f "$source/marlett.ttf" ] || { echo "wine-fonts: $source/marlett.ttf is missing: install fonts-wine" >&2; exit 1; }
mkdir -p "$prefix/drive_c/windows/Fonts"
for font in "$source"/*; do
  [ -e "$prefix/drive_c/windows/Fonts/${font##*/}" ] || cp "$font" "$prefix/drive_c/windows/Fonts/"
done
