# CPU time of a door waiting in getKey, local and with a caller on a link.
add_executable(doorkit_wait_bench ${CMAKE_CURRENT_LIST_DIR}/doorkit_wait.cpp)
target_link_libraries(doorkit_wait_bench PRIVATE doorkit util)
# The kit's ANSI interpreter against a terminal emulator library on the shared art.
add_executable(doorkit_art_bench ${CMAKE_CURRENT_LIST_DIR}/doorkit_art_bench.cpp)
target_link_libraries(doorkit_art_bench PRIVATE testsupport_door benchmark::benchmark PkgConfig::VTERM)
target_compile_definitions(doorkit_art_bench PRIVATE KIT_SHARED_DIR="${KIT_SHARED_DIR}")
