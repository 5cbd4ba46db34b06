kit_test(platform_keyboard_test platform SOURCES keyboard_test.cpp LIBS platform)
