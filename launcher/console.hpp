#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace wayloom {

// Everything the launcher prints is UTF-8, the system's error texts included
// (BOOST_SYSTEM_USE_UTF8 on Windows). A Windows console shows bytes in its own
// code page unless told otherwise; elsewhere the terminal already expects UTF-8.
inline void useUtf8Console() {
#ifdef _WIN32
  SetConsoleOutputCP(CP_UTF8);
#endif
}

}  // namespace wayloom
