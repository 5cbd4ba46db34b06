# Names from the file system shown safely on a terminal.
kit_tmux_test(names_tmux_e2e platform 60 names_tmux_test.py ${CMAKE_BINARY_DIR}/bin)
