# What cmake --install puts where: programs, pages, the example door.
add_test(NAME install_every_program
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install_every_program PROPERTIES LABELS install TIMEOUT 60)
