# The kit's own tests run it over the in-memory caller, on the same library programs use.
kit_test(doorkit_kit_test doorkit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/helpers_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/door_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/output_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/timers_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/caller_test.cpp
  LIBS testsupport_door)
# The caller watch alone, with no machine, screen or link installed.
kit_test(doorkit_watch_test doorkit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch_test.cpp
  LIBS doorkit)
