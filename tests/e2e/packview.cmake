# packview in tmux on the demo pack, as a user runs it.
add_test(NAME packview_tmux_e2e
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/packview_tmux_test.py $<TARGET_FILE:packview>
                 ${CMAKE_SOURCE_DIR}/examples/VELDRA.PAC)
set_tests_properties(packview_tmux_e2e PROPERTIES LABELS packview SKIP_RETURN_CODE 77 TIMEOUT 120)

# Decompiling under a file-size limit, as a user runs it.
add_test(NAME packview_decompile_tmux_e2e
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/packview_decompile_tmux_test.py $<TARGET_FILE:packview>)
set_tests_properties(packview_decompile_tmux_e2e PROPERTIES LABELS packview SKIP_RETURN_CODE 77 TIMEOUT 60)
