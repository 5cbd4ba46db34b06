# The trimmer in tmux, on real art.
add_test(NAME zaptail_tmux_e2e
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/zaptail_tmux_test.py $<TARGET_FILE:zaptail>
                 ${KIT_SHARED_DIR})
set_tests_properties(zaptail_tmux_e2e PROPERTIES LABELS zaptail SKIP_RETURN_CODE 77 TIMEOUT 120)
