#!/usr/bin/env bash
# Cross-builds the Windows launcher, build-win/wayloom.exe, statically linked so
# it runs on a bare Windows with no DLLs beside it. Installs the MinGW-w64
# cross-compiler (and Wine, which the tests run the exe under) when missing.
#   bash scripts/build-windows.sh [--no-wine]
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/apt.sh
need cmake; need make; need libboost-dev; need g++-mingw-w64-x86-64-posix
[ "${1:-}" = "--no-wine" ] || { need wine; need wine64; }
install_needed

# The unit tests stay with the Linux build; the exe itself is tested under Wine.
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-win -j2 --target wayloom

exe=build-win/wayloom.exe
# Anything but Windows' own DLLs here would have to ship beside the exe.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
for dll in $imports; do
  case "${dll,,}" in
    kernel32.dll|msvcrt.dll|ws2_32.dll|mswsock.dll|user32.dll|advapi32.dll|shell32.dll) ;;
    *) echo "$exe imports $dll, which Windows does not ship" >&2; exit 1 ;;
  esac
done
echo "$exe: $(stat -c %s "$exe") bytes; imports: $imports"
