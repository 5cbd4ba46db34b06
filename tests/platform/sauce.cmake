kit_test(platform_sauce_test platform SOURCES sauce_test.cpp LIBS dos)
# Seeded with the shared art that ends in a trailer, with and without comments.
kit_fuzz(platform_sauce_fuzz LABEL platform
  SOURCES sauce_fuzz.cpp LIBS dos
  SEEDS ${KIT_SHARED_DIR}/art/numpad_mappings.ans ${KIT_SHARED_DIR}/art/zO-flyingEagleTutorial.ANS
  ARGS -max_len=40000)
