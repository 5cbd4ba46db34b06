kit_test(platform_archive_test platform SOURCES archive_test.cpp LIBS dos)
