# What is installed besides the programs, and the Debian package of it all.

# kit_gzip(IN OUT): OUT is IN compressed as Debian wants it (best compression, no name or
# time inside), made again when IN changes.
function(kit_gzip in out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${in})
  execute_process(COMMAND gzip -9nc ${in} OUTPUT_FILE ${out} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# kit_install_program(NAME DESTINATION): the program's install rule. A stripped install (the
# package's, or `cmake --install --strip`) also drops the compilers' .comment section,
# which no one reads.
function(kit_install_program name destination)
  install(TARGETS ${name} RUNTIME DESTINATION ${destination})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${name}\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
endfunction()

# kit_man_page(NAME): man/NAME.1 as it is installed, compressed, with the version after the
# project's name in its header; build/man/NAME.1 keeps it uncompressed for the page tests.
# The page in the source tree names no version, so `man -l man/NAME.1` shows no stale one.
function(kit_man_page name)
  set(page ${CMAKE_SOURCE_DIR}/man/${name}.1)
  if(NOT EXISTS ${page})
    message(FATAL_ERROR "${name} has no manual page ${page}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  file(READ ${page} text)
  string(REGEX REPLACE "^(\\.TH [^\n]* \"${PROJECT_NAME})\"" "\\1 ${PROJECT_VERSION}\"" text "${text}")
  if(NOT text MATCHES "^\\.TH [^\n]* \"${PROJECT_NAME} ${PROJECT_VERSION}\"")
    message(FATAL_ERROR "${page}: its .TH line names no \"${PROJECT_NAME}\" as its source")
  endif()
  set(built ${CMAKE_BINARY_DIR}/man/${name}.1)
  file(WRITE ${built} "${text}")
  kit_gzip(${built} ${built}.gz)
  install(FILES ${built}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# `cpack -G DEB` in the build folder: the installed programs and pages as a Debian package
# that Debian's checker, lintian, takes without an error or a warning. Its library
# dependencies are found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The VELDRA tool kit crew <maintainers@users.noreply.c-seed-2c19f361.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "release tools of an ANSI art group: viewer door, packs, trimmer")
set(CPACK_PACKAGE_DESCRIPTION "The tools an ANSI art group releases its screens with, for art as it was
drawn in PC text mode: code page 437 glyphs and the sixteen VGA colours.

ansidoor is a door for bulletin boards that lists the ANSI screens of a
folder and shows the one a caller picks; packview shows a pack of scrambled
screens made by packmake; zaptail trims the empty lines at the end of a
screen; joinform takes a new member's application; anstype shows art files
in a terminal as DOS TYPE showed them with the ANSI driver loaded.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# anstype's pictures (--png) take their glyphs from these PC ROM fonts through FreeType, at
# run time; shlibdeps finds FreeType and libpng, not the fonts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-pc)
set(CPACK_STRIP_FILES ON)
# Directories in the package are 0755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# What every Debian package carries in its documentation folder: the copyright in the
# machine-readable format, the licence's text taken from LICENSE, and the changelog.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*\n\n(Permission is hereby granted)" "\\1" licence "${licence}")
string(STRIP "${licence}" licence)
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: 2026 The VELDRA tool kit crew
License: Expat
 ${licence}
")
# The changelog's newest entry is this version's, as dpkg and lintian expect.
file(STRINGS ${CMAKE_SOURCE_DIR}/package/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "package/changelog begins with \"${top}\", not with version ${PROJECT_VERSION}")
endif()
kit_gzip(${CMAKE_SOURCE_DIR}/package/changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/package/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME})
include(CPack)
