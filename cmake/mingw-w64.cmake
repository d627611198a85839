# Cross-builds a self-contained wayloom.exe with Debian's MinGW-w64 (posix threads,
# which std::thread and Asio's strands need).
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(WAYLOOM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${WAYLOOM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WAYLOOM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${WAYLOOM_MINGW_TRIPLE}-windres)

# Libraries and headers come from the cross sysroot only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${WAYLOOM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime and winpthread: the exe must start on a bare Windows with no
# MinGW DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Release builds drop their symbols: they are most of the exe's size.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Boost is header-only here and comes from Debian's host headers. Adding
# /usr/include itself would let glibc's headers shadow MinGW's, so the build
# sees it through a directory that holds nothing but a link to boost/.
set(WAYLOOM_BOOST_ONLY_DIR ${CMAKE_BINARY_DIR}/boost-only)
if(NOT EXISTS ${WAYLOOM_BOOST_ONLY_DIR}/boost)
  file(MAKE_DIRECTORY ${WAYLOOM_BOOST_ONLY_DIR})
  file(CREATE_LINK /usr/include/boost ${WAYLOOM_BOOST_ONLY_DIR}/boost SYMBOLIC)
endif()
set(Boost_INCLUDE_DIR ${WAYLOOM_BOOST_ONLY_DIR} CACHE PATH "Boost headers only" FORCE)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${WAYLOOM_BOOST_ONLY_DIR})

# Asio's Windows backend needs Winsock and the AcceptEx/ConnectEx extensions.
# A cache entry, because CMake's Windows platform file sets the plain variable
# to its own list later on (the compiler driver links kernel32 and friends anyway).
set(CMAKE_C_STANDARD_LIBRARIES "-lws2_32 -lmswsock" CACHE STRING "Libraries linked into every C program")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lws2_32 -lmswsock" CACHE STRING "Libraries linked into every C++ program")

# Boost 1.74's asio/awaitable.hpp uses std::exchange without including
# <utility>; glibc's headers happen to pull it in, MinGW's do not.
set(CMAKE_CXX_FLAGS_INIT "-include utility")
