# libFuzzer targets for the kit's parsers of outside bytes: the ANSI and AVATAR
# interpreters (over the whole kit on the headless machine) and the drop-file reader.
set(kit_fuzz_sources
  DoorSession.cpp DoorState.cpp DropFile.cpp Input.cpp Link.cpp LinkHost.cpp LinkMemory.cpp Output.cpp
  StatusLine.cpp Telnet.cpp TextDisplay.cpp)
list(TRANSFORM kit_fuzz_sources PREPEND ${CMAKE_SOURCE_DIR}/doorkit/)
set(platform_fuzz_sources
  Cp437.cpp DosFiles.cpp ErrorReport.cpp HeadlessMachine.cpp HostMachine.cpp Keyboard.cpp Machine.cpp Screen.cpp
  TempFiles.cpp Terminal.cpp AnsiConsole.cpp ArtText.cpp Sauce.cpp)
list(TRANSFORM platform_fuzz_sources PREPEND ${CMAKE_SOURCE_DIR}/platform/)
foreach(kind ansi avatar)
  kit_fuzz(doorkit_${kind}_fuzz LABEL doorkit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${kind}_fuzz.cpp ${kit_fuzz_sources} ${platform_fuzz_sources}
    INCLUDES ${CMAKE_SOURCE_DIR}/doorkit ${CMAKE_SOURCE_DIR}/platform
    LIBS -lutil
    SEEDS ${CMAKE_SOURCE_DIR}/examples/screens ${KIT_SHARED_DIR}/art/Members01.avt
          ${KIT_SHARED_DIR}/art/wild1.avt ${KIT_SHARED_DIR}/art/MB4K.ans
          ${KIT_SHARED_DIR}/art/LO-LES4.ANS
    ARGS -max_len=4096)
endforeach()
kit_fuzz(doorkit_dropfile_fuzz LABEL doorkit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dropfile_fuzz.cpp ${kit_fuzz_sources} ${platform_fuzz_sources}
  INCLUDES ${CMAKE_SOURCE_DIR}/doorkit ${CMAKE_SOURCE_DIR}/platform
  LIBS -lutil
  SEEDS ${CMAKE_CURRENT_LIST_DIR}/dropfile_seed.sys ${CMAKE_CURRENT_LIST_DIR}/dropfile_seed_door.sys
        ${CMAKE_CURRENT_LIST_DIR}/dropfile_seed_dorinfo1.def
  ARGS -max_len=2000)
