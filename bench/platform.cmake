add_executable(platform_bench ${CMAKE_CURRENT_LIST_DIR}/platform_terminal.cpp)
target_link_libraries(platform_bench PRIVATE platform benchmark::benchmark util)
target_compile_definitions(platform_bench PRIVATE KIT_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared"
                                                  ANSTYPE_BIN="$<TARGET_FILE:anstype>")
add_dependencies(platform_bench anstype)
