# The door's routine on the door kit with the in-memory caller, so that a board's caller
# can be played too.
kit_test(ansidoor_test ansidoor
  SOURCES ansidoor_test.cpp
  LIBS ansidoorlib testsupport_door)
target_include_directories(ansidoor_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/doorkit)
