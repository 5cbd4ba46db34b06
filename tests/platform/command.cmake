kit_test(platform_command_interpreter_test platform SOURCES command_interpreter_test.cpp LIBS platform)
set(command_fuzz_sources)
foreach(f AnsiConsole Archiver CommandInterpreter Cp437 DosFiles ErrorReport HeadlessMachine Keyboard
          Machine ReadLine Screen TempFiles)
  list(APPEND command_fuzz_sources ${CMAKE_SOURCE_DIR}/platform/${f}.cpp)
endforeach()
kit_fuzz(platform_command_interpreter_fuzz LABEL platform
  SOURCES command_interpreter_fuzz.cpp ${command_fuzz_sources}
  INCLUDES ${CMAKE_SOURCE_DIR}/platform
  LIBS -lzip
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/command_seeds
  ARGS -max_len=512)
