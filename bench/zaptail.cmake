# The trimmer run as a user runs it, against cat and anstype doing the same work.
add_executable(zaptail_bench ${CMAKE_CURRENT_LIST_DIR}/zaptail_bench.cpp)
target_link_libraries(zaptail_bench PRIVATE benchmark::benchmark)
target_compile_definitions(zaptail_bench PRIVATE ZAPTAIL_BIN="$<TARGET_FILE:zaptail>" ANSTYPE_BIN="$<TARGET_FILE:anstype>")
add_dependencies(zaptail_bench zaptail anstype)
