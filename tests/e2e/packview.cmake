# packview in tmux on the demo pack, as a user runs it.
kit_tmux_test(packview_tmux_e2e packview 120 packview_tmux_test.py $<TARGET_FILE:packview>
              ${CMAKE_SOURCE_DIR}/examples/VELDRA.PAC $<TARGET_FILE:packmake> $<TARGET_FILE:anstype>)
# Decompiling under a file-size limit, as a user runs it.
kit_tmux_test(packview_decompile_tmux_e2e packview 60 packview_decompile_tmux_test.py $<TARGET_FILE:packview>)
