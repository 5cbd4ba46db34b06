kit_test(platform_command_interpreter_test platform SOURCES command_interpreter_test.cpp LIBS testsupport)
kit_fuzz(platform_command_interpreter_fuzz LABEL platform
  SOURCES command_interpreter_fuzz.cpp LIBS testsupport
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/command_seeds
  ARGS -max_len=512)
