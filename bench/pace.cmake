# --baud's pace on real art: the door's caller and anstype, each on a pty.
add_executable(pace_bench ${CMAKE_CURRENT_LIST_DIR}/pace_bench.cpp)
target_link_libraries(pace_bench PRIVATE benchmark::benchmark util)
target_compile_definitions(pace_bench PRIVATE KIT_SHARED_DIR="${KIT_SHARED_DIR}"
                                              ANSTYPE_BIN="$<TARGET_FILE:anstype>"
                                              ANSIDOOR_BIN="$<TARGET_FILE:ansidoor>")
add_dependencies(pace_bench anstype ansidoor)
