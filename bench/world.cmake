# The whole game scene through the window, from fixed viewpoints.
if(SKYLIFT_WINDOW)
  add_executable(world_bench ${CMAKE_CURRENT_SOURCE_DIR}/world_bench.cpp)
  target_link_libraries(world_bench PRIVATE benchmark::benchmark)
  sky_link_whole(world_bench game)
  sky_defaults(world_bench)
endif()
