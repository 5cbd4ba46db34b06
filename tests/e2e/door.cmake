# The example door reached over loopback with socat and the telnet client, inside tmux.
kit_test(door_e2e_test doorkit SOURCES door_telnet_test.cpp)
if(TARGET exampledoor)
  add_dependencies(door_e2e_test exampledoor)
endif()
