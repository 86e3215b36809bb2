# The program's build for 32-bit Windows. The shipped build is 32-bit because the Access driver
# that every Windows has is 32-bit only, and a 64-bit process cannot load it.
#
#   -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake -DQSLSYNC_QT_PREFIX=<Qt for Windows>
#
# The Qt is the one scripts/build-qt-windows builds; its host tools (moc, rcc, uic) are Debian's
# Qt of the same version. Every Windows program of the build, the tests first of all, runs under
# Wine (cmake/WindowsBuild.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/i686-w64-mingw32-compilers.cmake)

if(QSLSYNC_QT_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${QSLSYNC_QT_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${QSLSYNC_QT_PREFIX})
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
