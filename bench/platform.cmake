add_executable(platform_bench ${CMAKE_CURRENT_LIST_DIR}/platform_terminal.cpp)
target_link_libraries(platform_bench PRIVATE dos benchmark::benchmark util)
target_compile_definitions(platform_bench PRIVATE KIT_SHARED_DIR="${KIT_SHARED_DIR}"
                                                  ANSTYPE_BIN="$<TARGET_FILE:anstype>"
                                                  KIT_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                                  KIT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The presenter paints the real art that the console's goldens hold (tests/RealArt.h).
target_include_directories(platform_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
add_dependencies(platform_bench anstype)
