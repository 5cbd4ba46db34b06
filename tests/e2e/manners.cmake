# How the programs answer as command-line tools: --help, --version.
add_test(NAME help_and_version
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/help_version_test.sh ${CMAKE_BINARY_DIR}/bin ${PROJECT_VERSION})
set_tests_properties(help_and_version PROPERTIES LABELS e2e TIMEOUT 60)
# The exit status of every program and its errors on stderr, case by case.
add_test(NAME exit_status
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/exit_status_test.py ${CMAKE_BINARY_DIR}/bin ${CMAKE_SOURCE_DIR})
set_tests_properties(exit_status PROPERTIES LABELS e2e TIMEOUT 120)
# The manual pages render without a warning.
add_test(NAME man_pages COMMAND ${CMAKE_CURRENT_LIST_DIR}/man_pages_test.sh ${CMAKE_BINARY_DIR}/man ${PROJECT_VERSION}
                                 ${CMAKE_SOURCE_DIR}/man)
set_tests_properties(man_pages PROPERTIES LABELS install TIMEOUT 60)
# The Debian package passes lintian and, unpacked into a scratch root, runs.
add_test(NAME debian_package
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/package_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(debian_package PROPERTIES LABELS install TIMEOUT 180)
# The kit script names its demos when asked for one it lacks.
add_test(NAME kit_script COMMAND ${CMAKE_CURRENT_LIST_DIR}/kit_script_test.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(kit_script PROPERTIES LABELS e2e TIMEOUT 30)
# The README's and docs' links stay inside the repository.
add_test(NAME doc_links COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/doc_links_test.py ${CMAKE_SOURCE_DIR})
set_tests_properties(doc_links PROPERTIES LABELS install TIMEOUT 30)
# docs/CODEMAP.md has one line for each source file.
add_test(NAME code_map COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/code_map_test.py ${CMAKE_SOURCE_DIR})
set_tests_properties(code_map PROPERTIES LABELS install TIMEOUT 30)
# joinform and packview ended by a signal in the middle of a long write.
add_test(NAME signals_mid_write COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/signals_test.py ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(signals_mid_write PROPERTIES LABELS e2e SKIP_RETURN_CODE 77 TIMEOUT 120)
