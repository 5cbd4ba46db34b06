kit_test(doorkit_ansitext_test doorkit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ansitext_test.cpp
  LIBS testsupport_door)
