kit_test(platform_ansi_console_test platform SOURCES ansi_console_test.cpp LIBS platform)
kit_fuzz(platform_ansi_console_fuzz LABEL platform
  SOURCES ansi_console_fuzz.cpp ${CMAKE_SOURCE_DIR}/platform/AnsiConsole.cpp
          ${CMAKE_SOURCE_DIR}/platform/Screen.cpp ${CMAKE_SOURCE_DIR}/platform/Cp437.cpp
  INCLUDES ${CMAKE_SOURCE_DIR}/platform
  ARGS -max_len=8192)
