# Colours by what the terminal says it takes, in anstype and the door's local screen.
if(TARGET ansidoor)
  kit_tmux_test(palette_tmux_e2e platform 120 palette_tmux_test.py $<TARGET_FILE:anstype>
                $<TARGET_FILE:ansidoor> ${CMAKE_SOURCE_DIR}/examples/screens)
endif()
