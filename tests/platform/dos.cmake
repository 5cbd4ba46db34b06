kit_test(platform_dos_files_test platform SOURCES dos_files_test.cpp LIBS dos)
