# The Windows build (32-bit; from Linux through scripts/build-windows): which test programs it
# builds, and whether its programs run under Wine.
if(NOT WIN32)
    return()
endif()

# Cross-built on Linux, every program runs under Wine (the toolchain's emulator).
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(QSLSYNC_UNDER_WINE ON)
else()
    set(QSLSYNC_UNDER_WINE OFF)
endif()

# The test programs of tests/<layer> that the Windows build builds and runs; tests/win32 adds the
# Windows-only ones. The others are not built for Windows yet, because their fixtures assume
# Linux:
# - the HTTPS simulator and faketqsl (tools/) are Linux programs that the tests start by path
#   (tst_clublogupload, tst_eqsldownload, tst_faults, tst_hostilevalues, tst_httpclient,
#   tst_lotwdownload, tst_lotwupload, tst_secrets, tst_simulator, tst_storagefaults,
#   tst_windowruns);
# - the test profile writes the host logger's settings into the INI stand-in, which Windows
#   does not read: there they belong in the registry (tst_hostconfig, tst_mainwindow,
#   tst_adifexport);
# - the ODBC cases name the Linux SQLite ODBC driver by its path (tst_logdatabase);
# - Unix programs as helpers: /bin/sh and /bin/true (tst_routines), /dev/full (tst_adifexport),
#   sys/resource.h (tst_storagefaults);
# - expectations of Linux: "/" in the file name of an upload body and UTF-8 as the system's code
#   page (tst_multipart).
set(QSLSYNC_WINDOWS_TESTS
    tst_bands tst_reportqso tst_reportmatcher tst_matchequivalence
    tst_lotwreply tst_servicesettings tst_windowposition)
