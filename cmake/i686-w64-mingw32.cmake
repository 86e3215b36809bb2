# Cross-compiles for 32-bit Windows with Debian's mingw-w64 compilers (posix threads, which
# std::thread and Qt need). The shipped build is 32-bit because the Access driver that every
# Windows has is 32-bit only, and a 64-bit process cannot load it.
#
# Qt's own cross build uses this file as it is. The program's build adds the Qt built by
# scripts/build-qt-windows with -DQSLSYNC_QT_PREFIX=<prefix>: Qt's host tools (moc, rcc, uic)
# come from Debian's Qt of the same version, and every test program runs under Wine.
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

if(QSLSYNC_QT_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${QSLSYNC_QT_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${QSLSYNC_QT_PREFIX})
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
    # ctest and the build's own steps run every Windows program through Wine, in a 32-bit Wine
    # prefix of this build folder, with Qt's and mingw's DLLs on its path.
    set(QSLSYNC_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run --qt ${QSLSYNC_QT_PREFIX}
                         --prefix ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QSLSYNC_WINE_RUN} --)
endif()
