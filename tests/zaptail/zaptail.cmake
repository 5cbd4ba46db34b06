kit_test(zaptail_test zaptail SOURCES zaptail_test.cpp LIBS zaptaillib)
kit_test(zaptail_interrupt_test zaptail SOURCES interrupt_test.cpp)
add_dependencies(zaptail_interrupt_test zaptail)
