# The hardening Debian builds its packages with, in every build of the kit, so the programs
# a user builds are the ones the package holds: fortified libc calls, a strong stack
# protector, position-independent executables, and relocations all resolved at start and
# then made read-only (full RELRO with BIND_NOW).
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong)
add_link_options(LINKER:-z,relro LINKER:-z,now)
# Fortifying needs the optimiser, and a sanitizer build goes without it: AddressSanitizer
# checks the plain libc calls, not their fortified forms, so fortifying would hide faults
# from it. Flags that already choose a level keep it.
if(NOT KIT_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
endif()
