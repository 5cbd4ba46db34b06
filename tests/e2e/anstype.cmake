# anstype in tmux.
add_test(NAME platform_anstype_tmux_e2e
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/anstype_tmux_test.py $<TARGET_FILE:anstype>)
set_tests_properties(platform_anstype_tmux_e2e PROPERTIES LABELS platform SKIP_RETURN_CODE 77 TIMEOUT 120)
