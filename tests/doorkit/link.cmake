kit_test(doorkit_link_test doorkit SOURCES link_socket_test.cpp link_pty_test.cpp telnet_test.cpp link_door_test.cpp LIBS testsupport_door util)

kit_fuzz(doorkit_telnet_fuzz LABEL doorkit
  SOURCES telnet_fuzz.cpp LIBS doorkit
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/telnet_seeds
  ARGS -max_len=4096)
