# Runs the console test program with standard output and error sent to files, and compares their
# bytes. Called as cmake -DRUNNER=… -DPROGRAM=… -DWORK=… -P CheckConsoleOutput.cmake, where RUNNER
# is what starts a Windows program here ("|" between its words; empty on Windows itself).
string(REPLACE "|" ";" runner "${RUNNER}")
execute_process(COMMAND ${runner} ${PROGRAM} RESULT_VARIABLE status
                OUTPUT_FILE ${WORK}/stdout.txt ERROR_FILE ${WORK}/stderr.txt)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the program ended with ${status}")
endif()
file(READ ${WORK}/stdout.txt output HEX)
file(READ ${WORK}/stderr.txt errors HEX)
# "lotw-download: info: Confirmed: 5 QSO\r\nqslsync: info: Grüße aus Köln\r\n" in UTF-8.
string(HEX "lotw-download: info: Confirmed: 5 QSO" first)
string(HEX "qslsync: info: Gr" second_start)
string(HEX "e aus K" second_middle)
string(HEX "ln" second_end)
set(expected_output "${first}0d0a${second_start}c3bcc39f${second_middle}c3b6${second_end}0d0a")
string(HEX "lotw-download: error: Failed." failed)
set(expected_errors "${failed}0d0a")
if(NOT output STREQUAL expected_output)
    message(FATAL_ERROR "standard output:\n  ${output}\nexpected:\n  ${expected_output}")
endif()
if(NOT errors MATCHES "${expected_errors}$")
    message(FATAL_ERROR "standard error:\n  ${errors}\nexpected at its end:\n  ${expected_errors}")
endif()
