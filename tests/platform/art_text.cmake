kit_test(platform_art_text_test platform SOURCES art_text_test.cpp LIBS dos)
