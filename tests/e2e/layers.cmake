# The layers from the bottom up: no header of a higher layer is on a lower one's path.
set(layer_args)
foreach(lib hostfiles screen machine picture dos doorkit)
  get_target_property(dir ${lib} SOURCE_DIR)
  list(APPEND layer_args "${lib}=${dir}:$<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>")
endforeach()
add_test(NAME layers COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/layers_test.py ${CMAKE_CXX_COMPILER} ${layer_args})
set_tests_properties(layers PROPERTIES LABELS install TIMEOUT 120)
