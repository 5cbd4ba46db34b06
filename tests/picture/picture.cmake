# anstype --png, run as a user runs it, its pictures read back with libpng.
kit_test(picture_test picture SOURCES picture_test.cpp LIBS picture dos)
add_dependencies(picture_test anstype)
