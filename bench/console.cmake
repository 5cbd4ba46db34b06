# The platform's ANSI console against a terminal emulator library on the shared art.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
add_executable(console_bench ${CMAKE_CURRENT_LIST_DIR}/console_bench.cpp)
target_link_libraries(console_bench PRIVATE screen benchmark::benchmark PkgConfig::VTERM)
target_compile_definitions(console_bench PRIVATE KIT_SHARED_DIR="${KIT_SHARED_DIR}")
