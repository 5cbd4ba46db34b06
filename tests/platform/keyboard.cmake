kit_test(platform_keyboard_test platform SOURCES keyboard_test.cpp LIBS platform)
kit_fuzz(platform_keyboard_fuzz LABEL platform
  SOURCES keyboard_fuzz.cpp ${CMAKE_SOURCE_DIR}/platform/Keyboard.cpp ${CMAKE_SOURCE_DIR}/platform/Cp437.cpp
  INCLUDES ${CMAKE_SOURCE_DIR}/platform)
