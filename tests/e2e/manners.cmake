# How the programs answer as command-line tools: --help, --version.
add_test(NAME help_and_version
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/help_version_test.sh ${CMAKE_BINARY_DIR}/bin ${PROJECT_VERSION})
set_tests_properties(help_and_version PROPERTIES LABELS e2e TIMEOUT 60)
