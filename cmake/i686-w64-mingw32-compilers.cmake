# The compilers for 32-bit Windows: Debian's mingw-w64 cross compilers with posix threads, which
# std::thread and Qt need. Qt for Windows (scripts/build-qt-windows) is built with this file alone;
# the program's build uses it through i686-w64-mingw32.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QSLSYNC_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QSLSYNC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QSLSYNC_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QSLSYNC_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QSLSYNC_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
