find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
kit_test(platform_terminal_test platform SOURCES terminal_test.cpp LIBS machine PkgConfig::VTERM)
