kit_test(doorkit_link_test doorkit SOURCES link_socket_test.cpp link_pty_test.cpp telnet_test.cpp LIBS doorkit util)

# The telnet filter's fuzzer, built with clang by the script itself; skipped without clang.
add_test(NAME doorkit_telnet_fuzz
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/telnet_fuzz.sh ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/telnet_fuzz 20)
set_tests_properties(doorkit_telnet_fuzz PROPERTIES LABELS doorkit SKIP_RETURN_CODE 77 TIMEOUT 110)
