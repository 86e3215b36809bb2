# One static library per source folder, made of every source file in that folder.
function(qslsync_library name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
                                        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# One Qt Test program, registered with CTest and run on the offscreen platform (on Qt's windows
# platform where the Windows build asks for it). In the Windows build each runs under Wine, and
# Qt Test writes its report to a file, which the Wine wrapper prints when the program ends.
function(qslsync_test name source)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    set(report_args)
    if(QSLSYNC_UNDER_WINE)
        set(report_args -o ${CMAKE_CURRENT_BINARY_DIR}/${name}.txt,txt)
    endif()
    add_test(NAME ${name} COMMAND ${name} ${report_args})
    set(platform offscreen)
    if(name IN_LIST QSLSYNC_WINDOWS_PLATFORM_TESTS)
        set(platform windows)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};QSLSYNC_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QSLSYNC_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
        TIMEOUT 600)
    # One at a time under Wine: they share the prefix's registry and credential store.
    if(QSLSYNC_UNDER_WINE)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_session
                                                RESOURCE_LOCK wine_prefix)
    endif()
endfunction()

# One Qt Test program per tst_*.cpp file in the calling folder, each with the shared test
# support. The Windows build builds only those listed in QSLSYNC_WINDOWS_TESTS.
function(qslsync_tests)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(test_source ${tests})
        get_filename_component(test_name ${test_source} NAME_WE)
        if(WIN32 AND NOT test_name IN_LIST QSLSYNC_WINDOWS_TESTS)
            continue()
        endif()
        qslsync_test(${test_name} ${test_source} LIBS ${ARG_LIBS} qslsync_testsupport)
    endforeach()
endfunction()
