kit_test(platform_pace_test platform SOURCES pace_test.cpp LIBS testsupport)
