kit_test(platform_keyboard_test platform SOURCES keyboard_test.cpp LIBS platform)
if(KIT_FUZZ)
  # The decoder's own sources, so that the fuzzer sees their coverage.
  add_executable(platform_keyboard_fuzz keyboard_fuzz.cpp ${CMAKE_SOURCE_DIR}/platform/Keyboard.cpp
                                        ${CMAKE_SOURCE_DIR}/platform/Cp437.cpp)
  target_include_directories(platform_keyboard_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/platform)
  target_compile_options(platform_keyboard_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(platform_keyboard_fuzz PRIVATE -fsanitize=fuzzer)
endif()
