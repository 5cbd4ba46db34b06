# The whole run of joinform in tmux, with the bundled logo.
add_test(NAME joinform_tmux_e2e
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/joinform_tmux_test.py $<TARGET_FILE:joinform>
                 ${CMAKE_SOURCE_DIR}/examples/joinform)
set_tests_properties(joinform_tmux_e2e PROPERTIES LABELS joinform SKIP_RETURN_CODE 77 TIMEOUT 120)
