# The host terminal in a real one: a probe program run inside tmux.
add_executable(platform_probe ${CMAKE_CURRENT_LIST_DIR}/platform_probe.cpp)
target_link_libraries(platform_probe PRIVATE platform)
set_target_properties(platform_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME platform_tmux_e2e
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/platform_tmux_test.py $<TARGET_FILE:platform_probe>)
set_tests_properties(platform_tmux_e2e PROPERTIES LABELS platform SKIP_RETURN_CODE 77 TIMEOUT 120)
# Terminals as users have them: 80x24, TERM=dumb, a raw mode left behind.
if(TARGET exampledoor AND TARGET packview)
  add_test(NAME platform_terminals_tmux_e2e
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/terminal_tmux_test.py $<TARGET_FILE:platform_probe>
                   $<TARGET_FILE:exampledoor> $<TARGET_FILE:packview> ${CMAKE_SOURCE_DIR}/examples/VELDRA.PAC)
  set_tests_properties(platform_terminals_tmux_e2e PROPERTIES LABELS platform SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
# Rows scrolled out of a window above a status line, in the scrollback.
if(TARGET exampledoor)
  add_test(NAME platform_scroll_window_tmux_e2e
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/scroll_window_tmux_test.py $<TARGET_FILE:exampledoor>)
  set_tests_properties(platform_scroll_window_tmux_e2e PROPERTIES LABELS platform SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
