#!/usr/bin/env bash
# Prepares the Wine prefix that the black-box tests run wayloom.exe in, without
# any prompt or display: WINEPREFIX must name it (created when missing).
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix directory}"
export WINEDEBUG=-all
# No Mono or Gecko: a console program needs neither, and fetching them would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  WINEARCH=win64 wineboot -i >/dev/null 2>&1
  # The tests name every directory the launcher may search for its browser
  # opener through WINEPATH; the prefix's own search path must therefore hold
  # no rundll32.exe (Wine's lives in system32), or "not found" could not be tested.
  wine reg add 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' \
    /v PATH /t REG_EXPAND_SZ /d 'C:\windows' /f >/dev/null 2>&1
  wineserver -w
fi
