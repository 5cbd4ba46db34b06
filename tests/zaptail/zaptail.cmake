kit_test(zaptail_test zaptail SOURCES zaptail_test.cpp LIBS zaptaillib testsupport)
kit_test(zaptail_interrupt_test zaptail SOURCES interrupt_test.cpp)
add_dependencies(zaptail_interrupt_test zaptail)
# Seeded with shared art: trailers (one that counts the file's lines), converted art.
kit_fuzz(zaptail_fuzz LABEL zaptail
  SOURCES zaptail_fuzz.cpp LIBS zaptaillib testsupport
  SEEDS ${KIT_SHARED_DIR}/art/bs-alove.ans ${KIT_SHARED_DIR}/art/cbn-ansilove.ans ${KIT_SHARED_DIR}/art/numpad_mappings.ans
  ARGS -max_len=20000)
kit_test(zaptail_fault_test zaptail SOURCES fault_test.cpp)
add_dependencies(zaptail_fault_test zaptail)
