# Sourced by the scripts that run Wine: the prefix $WINEPREFIX gets a home
# folder of its own beside it, "$WINEPREFIX-home". Wine links the user's
# Documents, Desktop, Downloads, Music, Pictures and Videos to the home folder
# and keeps its Recycle Bin in the home folder's trash (.local/share/Trash), so
# with the user's own home a test run would write there.
#
#   wine_home    exports HOME (made if missing, with .local/share, where Wine
#                looks for the trash), drops the XDG variables that
#                would lead elsewhere, and points the prefix's links to the
#                user's folders (if it has them yet) at that home

wine_home() {
  export HOME="$WINEPREFIX-home"
  unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
  mkdir -p "$HOME/.local/share"
  local link
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    [ "$(readlink "$link")" = "$HOME" ] || ln -sfn "$HOME" "$link"
  done
}
