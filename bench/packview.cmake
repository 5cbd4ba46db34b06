add_executable(packview_bench ${CMAKE_CURRENT_LIST_DIR}/packview_bench.cpp)
target_link_libraries(packview_bench PRIVATE packviewlib testsupport benchmark::benchmark)
