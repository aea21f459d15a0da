# The whole game scene through the window, from fixed viewpoints.
if(SKYLIFT_WINDOW)
  add_executable(world_bench ${CMAKE_CURRENT_SOURCE_DIR}/world_bench.cpp)
  target_link_libraries(world_bench PRIVATE benchmark::benchmark)
  sky_link_whole(world_bench game)
  sky_defaults(world_bench)
endif()

# The game as played (free flight and levels flown by the autopilot): fps and frame percentiles.
if(SKYLIFT_WINDOW)
  add_executable(play_bench ${CMAKE_CURRENT_SOURCE_DIR}/play_bench.cpp)
  target_link_libraries(play_bench PRIVATE benchmark::benchmark)
  sky_link_whole(play_bench game)
  sky_defaults(play_bench)
endif()
