kit_test(common_run_command_test common SOURCES run_command_test.cpp LIBS common testsupport)
