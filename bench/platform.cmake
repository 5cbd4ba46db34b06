add_executable(platform_bench ${CMAKE_CURRENT_LIST_DIR}/platform_terminal.cpp)
target_link_libraries(platform_bench PRIVATE platform benchmark::benchmark)
