# Sourced by the scripts that run Windows programs under Wine: the Wine they call and one temporary
# prefix per script. The prefix is a 64-bit Windows, as schools have, with both registry views;
# 32-bit programs run in it through wine32 (Debian's wine32:i386), 64-bit ones through wine64.
if [ -x /usr/lib/wine/wine ]; then
  WINE=/usr/lib/wine/wine
else
  WINE=/usr/lib/wine/wine64
fi
WINESERVER=/usr/lib/wine/wineserver

# Creates a new prefix, exported as WINEPREFIX with the settings every later Wine call shares,
# starts the one server that serves them all and lets Wine set the prefix up. LOG_DIR keeps the
# set-up's output, shown when it fails. Usage: wine_prefix_create LOG_DIR
wine_prefix_create() {
  local logs="$1"
  WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/txwine.XXXXXX")" || return 1
  export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and their installers would only wait.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # A long-lived server spares every later Wine call its start-up.
  if ! timeout 30 "$WINESERVER" -p >"$logs/wineserver.log" 2>&1 ||
    ! timeout -k 10 300 "$WINE" wineboot -i >"$logs/wineboot.log" 2>&1; then
    tail -n 40 "$logs/wineserver.log" "$logs/wineboot.log" 2>/dev/null
    return 1
  fi
}

# Stops the prefix's server and removes the prefix; nothing when there is none.
wine_prefix_remove() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    timeout 60 "$WINESERVER" -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
}
