# anstype in tmux.
kit_tmux_test(platform_anstype_tmux_e2e platform 120 anstype_tmux_test.py $<TARGET_FILE:anstype>)
