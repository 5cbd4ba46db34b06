kit_test(doorkit_dropfile_test doorkit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dropfile_test.cpp
  LIBS testsupport_door util)
