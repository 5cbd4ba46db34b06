# The kit's own tests run it over a fake channel: the kit is built again here without
# the real channel (Link*.cpp), with the fake in its place.
file(GLOB kit_core_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doorkit/*.cpp)
list(FILTER kit_core_sources EXCLUDE REGEX "/Link[^/]*\\.cpp$")
add_library(doorkit_fake_channel STATIC ${kit_core_sources} ${CMAKE_CURRENT_LIST_DIR}/fake_channel.cpp)
target_include_directories(doorkit_fake_channel PUBLIC ${CMAKE_SOURCE_DIR}/doorkit ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(doorkit_fake_channel PUBLIC platform)

kit_test(doorkit_kit_test doorkit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/helpers_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/door_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/output_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/timers_test.cpp
  LIBS doorkit_fake_channel)
