# The render cost of a fixture city through the window (SDL's offscreen driver by default).
if(SKYLIFT_WINDOW)
  add_executable(render_bench ${CMAKE_CURRENT_SOURCE_DIR}/render_bench.cpp)
  target_link_libraries(render_bench PRIVATE benchmark::benchmark)
  sky_link_whole(render_bench platform_render)
  target_include_directories(render_bench SYSTEM PRIVATE /usr/include/GLES3)
  sky_defaults(render_bench)
endif()

# The resident size of an empty window with the game's context and renderer: the driver's share.
if(SKYLIFT_WINDOW)
  add_executable(render_window_baseline ${CMAKE_CURRENT_SOURCE_DIR}/render_window_baseline.cpp)
  sky_link_whole(render_window_baseline platform_render)
  sky_defaults(render_window_baseline)
endif()
