# The Windows build (32-bit; from Linux through scripts/build-windows): whether its programs run
# under Wine, and which test programs it builds.
if(NOT WIN32)
    return()
endif()

# Cross-built on Linux against the Qt of scripts/build-qt-windows, every program runs under Wine
# through scripts/wine-run, in a 32-bit Wine prefix of the build folder. The Linux build's
# programs that serve the Windows tests from the Linux side (the HTTPS simulator) are taken from
# QSLSYNC_HOST_TOOLS.
set(QSLSYNC_HOST_TOOLS "" CACHE PATH "Folder of the Linux build's programs (qslsync-simulator)")
if(CMAKE_CROSSCOMPILING AND QSLSYNC_QT_PREFIX)
    set(QSLSYNC_UNDER_WINE ON)
    set(QSLSYNC_WINE_RUN ${CMAKE_SOURCE_DIR}/scripts/wine-run --qt ${QSLSYNC_QT_PREFIX}
                         --prefix ${CMAKE_BINARY_DIR}/wineprefix)
    if(QSLSYNC_HOST_TOOLS)
        list(APPEND QSLSYNC_WINE_RUN --simulator ${QSLSYNC_HOST_TOOLS}/qslsync-simulator)
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QSLSYNC_WINE_RUN} --)
else()
    set(QSLSYNC_UNDER_WINE OFF)
endif()

# The test programs of tests/<layer> that the Windows build builds and runs; tests/win32 adds the
# Windows-only ones. A new test program joins once it passes under Wine. Not built for Windows:
# - tst_simulator: the simulator itself, a Linux program with Linux paths in its checks;
# - tst_multipart: its bodies expect Linux ("/" in file names, UTF-8 as the system's code page);
#   the Windows forms are in tests/win32 (tst_nativepaths);
# - tst_storagefaults: limits the file size with setrlimit (sys/resource.h);
# - tst_routines: starts /bin/sh and /bin/true;
# - tst_program, tst_windowruns: start the Linux program on an X server of their own;
# - tst_keychainstore: QtKeychain and the Secret Service (tst_windowscredentialstore instead).
set(QSLSYNC_WINDOWS_TESTS
    tst_bands tst_reportqso tst_reportmatcher tst_matchequivalence tst_candidates tst_modegroups
    tst_adifexport
    tst_hostconfig tst_hostwindows tst_journal tst_storedvalues tst_logdatabase
    tst_lotwreply tst_servicesettings tst_serviceaddresses tst_trustedqsl tst_startup
    tst_httpclient tst_lotwdownload tst_eqsldownload tst_clublogupload tst_lotwupload
    tst_hostilevalues tst_faults tst_secrets
    tst_windowposition tst_mainwindow)
# Tests of windows run on Qt's own Windows platform, on Wine's desktop (a virtual X display).
set(QSLSYNC_WINDOWS_PLATFORM_TESTS tst_windowposition tst_mainwindow)
