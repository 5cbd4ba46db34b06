kit_test(platform_readline_test platform SOURCES readline_test.cpp LIBS testsupport)
