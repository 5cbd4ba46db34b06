# anstype in tmux.
kit_tmux_test(platform_anstype_tmux_e2e platform 120 anstype_tmux_test.py $<TARGET_FILE:anstype>)
# anstype --baud and ansidoor --baud on a pty: the rate, the largest gap, a key, Ctrl+C.
if(TARGET ansidoor)
  add_test(NAME platform_anstype_pace_pty
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/pace_pty_test.py $<TARGET_FILE:anstype> $<TARGET_FILE:ansidoor>)
else()
  add_test(NAME platform_anstype_pace_pty COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/pace_pty_test.py $<TARGET_FILE:anstype>)
endif()
set_tests_properties(platform_anstype_pace_pty PROPERTIES LABELS platform TIMEOUT 240)
kit_tmux_test(platform_anstype_width_tmux_e2e platform 120 anstype_width_tmux_test.py $<TARGET_FILE:anstype>)
# anstype --png against anstype in tmux on the shared art: every cell, the scrollback too.
kit_tmux_test(platform_anstype_png_tmux_e2e picture 120 anstype_png_tmux_test.py $<TARGET_FILE:anstype>)
