#!/usr/bin/env bash
# Cross-builds the Windows launcher, build-win/wayloom.exe, statically linked so
# it runs on a bare Windows with no DLLs beside it, with its icon and version
# resource. Installs the MinGW-w64 cross-compiler, icoutils (which reads the
# resource back) and Wine (which the tests run the exe under) when missing.
#   bash scripts/build-windows.sh [--no-wine]
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/apt.sh
need cmake; need make; need libboost-dev; need g++-mingw-w64-x86-64-posix; need icoutils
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

# The resource as Explorer reads it: the icon group is launcher/wayloom.ico
# (wrestool pads the file it rebuilds with zeros at the end, hence -n),
# and the version strings name the product and the project's version.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)
[ -n "$version" ] || { echo "no project version in build-win/CMakeCache.txt" >&2; exit 1; }
icon=launcher/wayloom.ico
wrestool -x --type=14 "$exe" | cmp -s -n "$(stat -c %s "$icon")" - "$icon" ||
  { echo "$exe does not carry $icon as its icon" >&2; exit 1; }
strings=$(wrestool -x --raw --type=16 "$exe" | x86_64-w64-mingw32-strings -el | tr '\n' '|')
for pair in "ProductName|Wayloom|" "ProductVersion|$version|" "FileVersion|$version|"; do
  [[ "$strings" == *"|$pair"* ]] || { echo "$exe: no version string ${pair%|}" >&2; exit 1; }
done
echo "$exe: $(stat -c %s "$exe") bytes; imports: $imports; Wayloom $version with its icon"
