# The door's file display at a modem's pace, over the in-memory caller.
kit_test(doorkit_pace_test doorkit SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_pace_test.cpp LIBS testsupport_door)
