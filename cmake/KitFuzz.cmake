# kit_fuzz(NAME SOURCES a.cpp... [LIBS library...] [SEEDS dir-or-file...]
#          [ARGS libFuzzer-arg...] [SECONDS n] [LABEL label] [DEPENDS target...])
# A libFuzzer target built with clang whatever the project's compiler, and a ctest test
# running it for SECONDS (default 20) over a corpus kept in the build tree and the SEEDS.
# LIBS names the libraries under test as the programs link them: a library of this
# project is built again from its own sources with the fuzzer's coverage and
# sanitizers, with what it links in turn; any other name is passed to the linker.
# Without a clang that has the fuzzer runtime the test is skipped, not failed, and the
# configure step says so.

option(KIT_FUZZ_TARGETS "Build the fuzz targets where clang can (else their tests are skipped)" ON)
find_program(KIT_FUZZ_CXX NAMES clang++ clang++-16 clang++-15 clang++-14 DOC "clang for the fuzz targets")
if(KIT_FUZZ_CXX AND NOT KIT_FUZZ_PROBED STREQUAL KIT_FUZZ_CXX)
  set(probe ${CMAKE_BINARY_DIR}/fuzz-probe)
  file(WRITE ${probe}/probe.cpp
       "extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n")
  execute_process(COMMAND ${KIT_FUZZ_CXX} -fsanitize=fuzzer,address,undefined probe.cpp -o probe
                  WORKING_DIRECTORY ${probe} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0)
    set(KIT_FUZZ_WORKS ON CACHE INTERNAL "")
  else()
    set(KIT_FUZZ_WORKS OFF CACHE INTERNAL "")
  endif()
  set(KIT_FUZZ_PROBED ${KIT_FUZZ_CXX} CACHE INTERNAL "")
endif()
# NOTICE goes to stderr, so the kit script, which hides the configure step's status lines,
# still shows it.
if(NOT KIT_FUZZ_TARGETS)
  message(NOTICE "Fuzz targets: off (KIT_FUZZ_TARGETS=OFF); their tests are skipped")
elseif(NOT KIT_FUZZ_WORKS)
  message(NOTICE "Fuzz targets: no clang++ with libFuzzer found; their tests are skipped")
else()
  message(STATUS "Fuzz targets: built with ${KIT_FUZZ_CXX}")
endif()

# The sources, include folders and link items of the libraries in libs and of all they
# link, for a fuzz target to build them with its own flags.
function(kit_fuzz_expand libs sourcesVar includesVar linkVar)
  set(sources)
  set(includes)
  set(links)
  set(seen)
  set(queue ${libs})
  while(queue)
    list(POP_FRONT queue lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(NOT TARGET ${lib})
      if(lib MATCHES "^[-/]")
        list(APPEND links ${lib})
      else()
        list(APPEND links -l${lib})
      endif()
      continue()
    endif()
    get_target_property(imported ${lib} IMPORTED)
    if(imported)
      get_target_property(incs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(dir ${lib} SOURCE_DIR)
      get_target_property(srcs ${lib} SOURCES)
      foreach(src ${srcs})
        if(src MATCHES "\\.(cpp|cc)$")
          cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir})
          list(APPEND sources ${src})
        endif()
      endforeach()
      get_target_property(incs ${lib} INCLUDE_DIRECTORIES)
      get_target_property(deps ${lib} LINK_LIBRARIES)
    endif()
    if(incs)
      list(APPEND includes ${incs})
    endif()
    if(deps)
      list(APPEND queue ${deps})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES includes)
  set(${sourcesVar} ${sources} PARENT_SCOPE)
  set(${includesVar} ${includes} PARENT_SCOPE)
  set(${linkVar} ${links} PARENT_SCOPE)
endfunction()

function(kit_fuzz name)
  cmake_parse_arguments(KF "" "SECONDS;LABEL" "SOURCES;LIBS;SEEDS;ARGS;DEPENDS" ${ARGN})
  if(NOT KF_SECONDS)
    set(KF_SECONDS 20)
  endif()
  if(NOT KF_LABEL)
    set(KF_LABEL fuzz)
  endif()
  if(NOT KIT_FUZZ_WORKS OR NOT KIT_FUZZ_TARGETS)
    add_test(NAME ${name} COMMAND sh -c "echo 'fuzz: no clang++ with libFuzzer, or fuzz targets off; skipped'; exit 77")
    set_tests_properties(${name} PROPERTIES LABELS "${KF_LABEL};fuzz" SKIP_RETURN_CODE 77)
    return()
  endif()

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set(flags -std=c++20 -O1 -g -fno-omit-frame-pointer
            -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  kit_fuzz_expand("${KF_LIBS}" libSources includes links)
  foreach(inc ${includes})
    list(APPEND flags -I${inc})
  endforeach()
  # Each object is built once for every fuzz target that takes it with the same flags:
  # several targets hold much of the platform and the door kit.
  string(MD5 flagsHash "${flags}")
  string(SUBSTRING ${flagsHash} 0 8 flagsHash)
  set(objDir ${CMAKE_BINARY_DIR}/fuzz-objects)
  file(MAKE_DIRECTORY ${objDir} ${dir})
  set(objects)
  set(objectTargets)
  foreach(src ${KF_SOURCES} ${libSources})
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    string(MAKE_C_IDENTIFIER ${rel}_${flagsHash} id)
    set(obj ${objDir}/${id}.o)
    if(NOT TARGET kit_fuzz_object_${id})
      add_custom_command(OUTPUT ${obj}
        COMMAND ${KIT_FUZZ_CXX} ${flags} -MD -MF ${obj}.d -c ${src} -o ${obj}
        DEPENDS ${src} DEPFILE ${obj}.d
        COMMENT "Building fuzz object ${rel}" VERBATIM)
      add_custom_target(kit_fuzz_object_${id} DEPENDS ${obj})
    endif()
    list(APPEND objects ${obj})
    list(APPEND objectTargets kit_fuzz_object_${id})
  endforeach()
  add_custom_command(OUTPUT ${dir}/${name}
    COMMAND ${KIT_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${objects} ${links} -o ${dir}/${name}
    DEPENDS ${objects}
    COMMENT "Linking fuzz target ${name}" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${dir}/${name})
  add_dependencies(${name} ${objectTargets})
  if(KF_DEPENDS)
    add_dependencies(${name} ${KF_DEPENDS})
  endif()

  set(args)
  if(KF_ARGS)
    set(args -- ${KF_ARGS})
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_SOURCE_DIR}/cmake/fuzz_run.sh ${dir}/${name} ${dir}/work ${KF_SECONDS}
                   ${KF_SEEDS} ${args})
  math(EXPR timeout "${KF_SECONDS} + 60")
  set_tests_properties(${name} PROPERTIES LABELS "${KF_LABEL};fuzz" TIMEOUT ${timeout})
endfunction()
