kit_test(platform_keyboard_test platform SOURCES keyboard_test.cpp LIBS machine)
kit_fuzz(platform_keyboard_fuzz LABEL platform
  SOURCES keyboard_fuzz.cpp LIBS machine)
