# libFuzzer targets for the kit's parsers of outside bytes: the ANSI and AVATAR
# interpreters (over the whole kit on the headless machine) and the drop-file reader.
foreach(kind ansi avatar)
  kit_fuzz(doorkit_${kind}_fuzz LABEL doorkit
    SOURCES ${kind}_fuzz.cpp LIBS testsupport_door
    SEEDS ${CMAKE_SOURCE_DIR}/examples/screens ${KIT_SHARED_DIR}/art/Members01.avt
          ${KIT_SHARED_DIR}/art/wild1.avt ${KIT_SHARED_DIR}/art/MB4K.ans
          ${KIT_SHARED_DIR}/art/LO-LES4.ANS
    ARGS -max_len=4096)
endforeach()
kit_fuzz(doorkit_dropfile_fuzz LABEL doorkit
  SOURCES dropfile_fuzz.cpp LIBS doorkit
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/dropfile_seed.sys ${CMAKE_CURRENT_LIST_DIR}/dropfile_seed_door.sys
        ${CMAKE_CURRENT_LIST_DIR}/dropfile_seed_dorinfo1.def
  ARGS -max_len=2000)
