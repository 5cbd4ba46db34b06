# The archiver writes ZIP files through libzip.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
target_link_libraries(platform PUBLIC PkgConfig::LIBZIP)
