kit_test(packview_reader_test packview SOURCES reader_test.cpp LIBS packformat)
kit_test(packview_viewer_test packview SOURCES viewer_test.cpp LIBS packviewlib testsupport)

# The pack reader's fuzzer, seeded with packs that packmake makes.
set(pack_seeds ${CMAKE_CURRENT_BINARY_DIR}/packview_fuzz_seeds)
add_custom_command(OUTPUT ${pack_seeds}/packs/three.pac
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/fuzz_seeds.sh $<TARGET_FILE:packmake> ${pack_seeds}
  DEPENDS packmake ${CMAKE_CURRENT_LIST_DIR}/fuzz_seeds.sh VERBATIM)
add_custom_target(packview_fuzz_seeds ALL DEPENDS ${pack_seeds}/packs/three.pac)
kit_fuzz(packview_fuzz LABEL packview SECONDS 30
  SOURCES fuzz_pack.cpp LIBS packformat
  SEEDS ${pack_seeds}/packs ARGS -max_len=20000
  DEPENDS packview_fuzz_seeds)
kit_test(packview_packmake_test packview SOURCES packmake_test.cpp LIBS packviewlib testsupport)
add_dependencies(packview_packmake_test packmake)
