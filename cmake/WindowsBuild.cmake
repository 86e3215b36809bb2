# The Windows build (32-bit, from scripts/build-windows or any Windows toolchain): what it
# builds of the tests, and whether its programs run under Wine.
if(NOT WIN32)
    return()
endif()

# Cross-built on Linux, every program runs under Wine (the toolchain's emulator).
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(QSLSYNC_UNDER_WINE ON)
else()
    set(QSLSYNC_UNDER_WINE OFF)
endif()

# The test programs the Windows build builds and runs as they are. The others are not built on
# Windows yet, because their fixtures assume Linux:
# - the HTTPS simulator and faketqsl (tools/) are Linux programs, reached by path as processes
#   (tst_clublogupload, tst_eqsldownload, tst_faults, tst_hostilevalues, tst_httpclient,
#   tst_lotwdownload, tst_lotwupload, tst_secrets, tst_simulator, tst_storagefaults,
#   tst_windowruns);
# - the demo profile writes its log where Linux expects it, not as db\logs.mdb beside the
#   registry profile the Windows code reads (tst_hostconfig, tst_logdatabase, tst_adifexport,
#   tst_matchequivalence, tst_mainwindow), and the ODBC cases name the Linux SQLite ODBC driver
#   by its path;
# - tst_storagefaults uses sys/resource.h.
set(QSLSYNC_WINDOWS_TESTS
    tst_bands tst_reportqso tst_reportmatcher tst_routines
    tst_lotwreply tst_servicesettings tst_multipart)
