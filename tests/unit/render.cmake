# Renderer and input tests. unit_render needs no display; render_gl draws through a real GL
# context (SDL's offscreen driver on an EGL pbuffer, or Xvfb when SDL_VIDEODRIVER says so).
sky_unit_test(unit_render render_test.cpp render_input_test.cpp LINKS platform_render platform_input)

if(SKYLIFT_WINDOW)
  add_executable(render_gl ${CMAKE_SOURCE_DIR}/tests/render/render_scene_test.cpp
                           ${CMAKE_SOURCE_DIR}/tests/render/render_ui_test.cpp
                           ${CMAKE_SOURCE_DIR}/tests/render/render_window_test.cpp
                           ${CMAKE_SOURCE_DIR}/tests/render/RenderFixture.cpp
                           ${CMAKE_SOURCE_DIR}/tests/render/KeepMesaLoaded.cpp)
  target_include_directories(render_gl PRIVATE ${CMAKE_SOURCE_DIR}/tests/render)
  target_link_libraries(render_gl PRIVATE GTest::gtest GTest::gtest_main)
  sky_link_whole(render_gl platform_render platform_ui platform_input)
  target_compile_definitions(render_gl PRIVATE SKY_TEST_SCENES="${CMAKE_SOURCE_DIR}/tests/scenes"
                                               SKY_ASSET_DIR="${SKYLIFT_ASSET_DIR}"
                                               SKY_RENDER_OUT="${CMAKE_BINARY_DIR}/render_out")
  sky_defaults(render_gl)
  sky_test_code_unoptimised(render_gl)
  target_link_libraries(render_gl PRIVATE ${CMAKE_DL_LIBS})
  # Mesa keeps allocations alive until exit: KeepMesaLoaded.cpp keeps its modules loaded so that
  # they can be named, and the suppressions file names exactly those; leak checks stay on.
  gtest_discover_tests(render_gl DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan-mesa.supp:print_suppressions=0"
               ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:offscreen")
endif()
