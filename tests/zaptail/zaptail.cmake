kit_test(zaptail_test zaptail SOURCES zaptail_test.cpp LIBS zaptaillib)
