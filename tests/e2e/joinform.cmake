# The whole run of joinform in tmux, with the bundled logo.
kit_tmux_test(joinform_tmux_e2e joinform 120 joinform_tmux_test.py $<TARGET_FILE:joinform>
              ${CMAKE_SOURCE_DIR}/examples/joinform)
