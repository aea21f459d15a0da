# The whole game scene through the window: world_bench from fixed viewpoints, play_bench as
# played (free flight and levels flown by the autopilot: fps and frame percentiles).
if(SKYLIFT_WINDOW)
  sky_bench(world_bench ${CMAKE_CURRENT_SOURCE_DIR}/world_bench.cpp LINKS game)
  sky_bench(play_bench ${CMAKE_CURRENT_SOURCE_DIR}/play_bench.cpp LINKS game)
endif()
