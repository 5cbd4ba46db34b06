# The whole run of joinform in tmux, with the bundled logo.
kit_tmux_test(joinform_tmux_e2e joinform 120 joinform_tmux_test.py $<TARGET_FILE:joinform>
              ${CMAKE_SOURCE_DIR}/examples/joinform)
# joinform ended by a signal while it copies the sample and while it writes the archive.
add_test(NAME joinform_signals_e2e COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/joinform_signals_test.py
         $<TARGET_FILE:joinform>)
set_tests_properties(joinform_signals_e2e PROPERTIES LABELS joinform SKIP_RETURN_CODE 77 TIMEOUT 120)
