# ansidoor in tmux: the local door in the shared art, and a board's caller through a
# drop file behind socat (telnet, stdio, connect back).
if(TARGET ansidoor)
  add_test(NAME ansidoor_tmux_e2e
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/ansidoor_tmux_test.py $<TARGET_FILE:ansidoor>
                   ${KIT_SHARED_DIR}/art ${CMAKE_SOURCE_DIR}/examples/screens)
  set_tests_properties(ansidoor_tmux_e2e PROPERTIES LABELS ansidoor SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()

# The README's board examples, line for line.
if(TARGET ansidoor)
  add_test(NAME ansidoor_readme_board_e2e
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/readme_board_tmux_test.py $<TARGET_FILE:ansidoor> ${CMAKE_SOURCE_DIR})
  set_tests_properties(ansidoor_readme_board_e2e PROPERTIES LABELS ansidoor SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

# The local door on art with trailers, Unix line ends and iCE colours.
if(TARGET ansidoor)
  add_test(NAME ansidoor_art_today_tmux_e2e
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/ansidoor_art_today_tmux_test.py $<TARGET_FILE:ansidoor>)
  set_tests_properties(ansidoor_art_today_tmux_e2e PROPERTIES LABELS ansidoor SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
