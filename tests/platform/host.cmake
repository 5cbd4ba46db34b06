kit_test(platform_host_test platform SOURCES host_test.cpp LIBS dos util)
kit_test(platform_shown_name_test platform SOURCES shown_name_test.cpp LIBS hostfiles)
kit_test(platform_host_files_test platform SOURCES host_files_test.cpp LIBS hostfiles)
kit_test(platform_output_writer_test platform SOURCES output_writer_test.cpp LIBS machine)
