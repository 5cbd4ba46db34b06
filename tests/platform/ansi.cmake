kit_test(platform_ansi_console_test platform SOURCES ansi_console_test.cpp LIBS screen)
# Seeded with the real art that has goldens.
file(GLOB art_goldens CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/art_goldens/*.txt)
set(art_seeds)
foreach(g ${art_goldens})
  get_filename_component(art ${g} NAME_WLE)
  list(APPEND art_seeds ${KIT_SHARED_DIR}/art/${art})
endforeach()
kit_fuzz(platform_ansi_console_fuzz LABEL platform
  SOURCES ansi_console_fuzz.cpp LIBS screen
  SEEDS ${art_seeds}
  ARGS -max_len=16384)
