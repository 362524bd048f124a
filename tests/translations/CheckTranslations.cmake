# Runs lupdate over SOURCES into a copy of TS_FILE and fails when a message
# of the copy has no finished translation. The .ts in the source tree is not
# touched: `make translations` updates it.
set(Copy ${WORK_DIR}/checked.ts)
configure_file(${TS_FILE} ${Copy} COPYONLY)
execute_process(
    COMMAND ${LUPDATE} -silent -no-obsolete -locations none ${SOURCES} -ts ${Copy}
    RESULT_VARIABLE Result
    OUTPUT_VARIABLE Output
    ERROR_VARIABLE Output)
if(NOT Result EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${Result}):\n${Output}")
endif()

file(READ ${Copy} Text)
# Semicolons and brackets would cut or join the list of messages below.
string(REPLACE ";" "&#59;" Text "${Text}")
string(REPLACE "[" "&#91;" Text "${Text}")
string(REPLACE "]" "&#93;" Text "${Text}")
# Each message on its own, so the failure names the texts that lack a translation.
string(REGEX MATCHALL "<message[^>]*>.*</message>" Block "${Text}")
string(REPLACE "</message>" "</message>;" Messages "${Block}")
set(Missing "")
set(Count 0)
foreach(Message IN LISTS Messages)
    if(NOT Message MATCHES "<source>")
        continue()
    endif()
    math(EXPR Count "${Count} + 1")
    if(Message MATCHES "type=\"(unfinished|vanished|obsolete)\"" OR Message MATCHES "<translation></translation>"
       OR Message MATCHES "<translation/>")
        string(REGEX MATCH "<source>[^<]*</source>" Source "${Message}")
        string(APPEND Missing "  ${Source}\n")
    endif()
endforeach()
if(Count EQUAL 0)
    message(FATAL_ERROR "no texts found in ${Copy}")
endif()
if(Missing)
    message(FATAL_ERROR "texts without a finished English translation (run `make translations`, then translate them in ${TS_FILE}):\n${Missing}")
endif()
message(STATUS "${Count} texts, each with its English translation")
