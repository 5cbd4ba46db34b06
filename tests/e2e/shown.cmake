# Text written before long file work is on the terminal during it: packview and zaptail on a pty.
if(TARGET packview AND TARGET zaptail)
  add_test(NAME platform_shown_while_working_pty
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/shown_while_working_pty_test.py $<TARGET_FILE:packview>
                   $<TARGET_FILE:zaptail>)
  set_tests_properties(platform_shown_while_working_pty PROPERTIES LABELS platform TIMEOUT 120)
endif()
