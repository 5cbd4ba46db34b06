# The host terminal in a real one: a probe program run inside tmux.
add_executable(platform_probe ${CMAKE_CURRENT_LIST_DIR}/platform_probe.cpp)
target_link_libraries(platform_probe PRIVATE machine)
set_target_properties(platform_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
kit_tmux_test(platform_tmux_e2e platform 120 platform_tmux_test.py $<TARGET_FILE:platform_probe>)
# Terminals as users have them: 80x24, TERM=dumb, a raw mode left behind.
if(TARGET exampledoor AND TARGET packview)
  kit_tmux_test(platform_terminals_tmux_e2e platform 120 terminal_tmux_test.py $<TARGET_FILE:platform_probe>
                $<TARGET_FILE:exampledoor> $<TARGET_FILE:packview> ${CMAKE_SOURCE_DIR}/examples/VELDRA.PAC)
endif()
# Rows scrolled out of a window above a status line, in the scrollback.
if(TARGET exampledoor)
  kit_tmux_test(platform_scroll_window_tmux_e2e platform 120 scroll_window_tmux_test.py
                $<TARGET_FILE:exampledoor>)
endif()
