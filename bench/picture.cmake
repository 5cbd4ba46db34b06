# anstype --png against the usual renderer of ANSI art to PNG, and its memory on tall art.
add_executable(picture_bench ${CMAKE_CURRENT_LIST_DIR}/picture_bench.cpp)
target_link_libraries(picture_bench PRIVATE benchmark::benchmark)
target_compile_definitions(picture_bench PRIVATE KIT_SHARED_DIR="${KIT_SHARED_DIR}" ANSTYPE_BIN="$<TARGET_FILE:anstype>")
add_dependencies(picture_bench anstype)
