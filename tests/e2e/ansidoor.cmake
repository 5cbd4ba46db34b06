if(TARGET ansidoor)
  # The local door in the shared art, and a board's caller through a drop file behind socat
  # (telnet, stdio, connect back).
  kit_tmux_test(ansidoor_tmux_e2e ansidoor 180 ansidoor_tmux_test.py $<TARGET_FILE:ansidoor>
                ${KIT_SHARED_DIR}/art ${CMAKE_SOURCE_DIR}/examples/screens)
  # The README's board examples, line for line.
  kit_tmux_test(ansidoor_readme_board_e2e ansidoor 120 readme_board_tmux_test.py $<TARGET_FILE:ansidoor>
                ${CMAKE_SOURCE_DIR})
  # The local door on art with trailers, Unix line ends and iCE colours.
  kit_tmux_test(ansidoor_art_today_tmux_e2e ansidoor 120 ansidoor_art_today_tmux_test.py
                $<TARGET_FILE:ansidoor>)
endif()
