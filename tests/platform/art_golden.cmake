kit_test(platform_art_golden_test platform SOURCES art_golden_test.cpp LIBS dos)
