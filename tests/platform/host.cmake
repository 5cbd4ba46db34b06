kit_test(platform_host_test platform SOURCES host_test.cpp LIBS dos util)
