# CPU time of a door waiting in getKey, local and with a caller on a link.
add_executable(doorkit_wait_bench ${CMAKE_CURRENT_LIST_DIR}/doorkit_wait.cpp)
target_link_libraries(doorkit_wait_bench PRIVATE doorkit util)
