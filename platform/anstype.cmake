# anstype: art files shown as DOS TYPE showed them, through the platform's ANSI console.
add_executable(anstype ${CMAKE_CURRENT_SOURCE_DIR}/anstype/main.cpp)
target_link_libraries(anstype PRIVATE platform)
