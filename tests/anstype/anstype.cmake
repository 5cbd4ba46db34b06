# anstype's command line.
kit_test(anstype_options_test anstype SOURCES options_test.cpp LIBS anstypeoptions)
