# The example door beside the kit, to try a caller's side for real.
if(EXISTS ${CMAKE_SOURCE_DIR}/platform/HostMachine.cpp)
  add_executable(exampledoor ${CMAKE_SOURCE_DIR}/examples/door/ExampleDoor.cpp)
  target_link_libraries(exampledoor PRIVATE doorkit)
endif()
