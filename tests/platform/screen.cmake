kit_test(platform_screen_test platform SOURCES screen_test.cpp LIBS screen)
