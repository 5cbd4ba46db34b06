# The trimmer in tmux, on real art.
kit_tmux_test(zaptail_tmux_e2e zaptail 120 zaptail_tmux_test.py $<TARGET_FILE:zaptail> ${KIT_SHARED_DIR})
