# Advertising: AdsManager, VexaAds and the triggers against a scripted SDK, house ads against a
# local HTTP server, the desktop SDK and its screen, the HTTP client, the hand-over queue.
set(SKY_ADS_GAME_TESTS ads_test.cpp houseads_test.cpp local_http_server.cpp)
set(SKY_ADS_SDK_TESTS adsdk_test.cpp mainthread_test.cpp local_http_server.cpp)
set(SKY_ADS_NET_TESTS net_test.cpp local_http_server.cpp)

if(NOT SKYLIFT_TSAN)
  sky_unit_test(unit_ads ${SKY_ADS_GAME_TESTS} ads_shipped_test.cpp LINKS game)
  sky_unit_test(unit_adsdk ${SKY_ADS_SDK_TESTS} LINKS platform_adsdk platform_input platform_system platform_ui)
  sky_unit_test(unit_net ${SKY_ADS_NET_TESTS} LINKS platform_net)
else()
  # Under ThreadSanitizer the same tests (but the shipped scenes') link only the modules and
  # game components they touch, so that this configuration builds in a minute or two.
  set(SKY_ADS_MODULES platform_engine platform_store platform_system platform_input platform_ui platform_net platform_audio
                      platform_adsdk)
  file(GLOB SKY_ADS_GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/ads/*.cpp)
  add_library(game_ads STATIC ${SKY_ADS_GAME_SOURCES} ${CMAKE_SOURCE_DIR}/game/menu/MainMenuUiManager.cpp
                              ${CMAKE_SOURCE_DIR}/game/flow/GameData.cpp)
  target_include_directories(game_ads PUBLIC ${CMAKE_SOURCE_DIR}/game)
  # The main menu's sound switch mutes the audio system at once.
  target_link_libraries(game_ads PUBLIC ${SKY_ADS_MODULES} platform_audio)
  sky_defaults(game_ads)
  sky_registers(game_ads)
  function(sky_ads_tsan_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main platform_core)
    sky_link_whole(${name} ${SKY_ADS_MODULES})
    target_compile_definitions(${name} PRIVATE SKY_TEST_SCENES="${CMAKE_SOURCE_DIR}/tests/scenes"
                                               SKY_ASSET_DIR="${SKYLIFT_ASSET_DIR}")
    sky_defaults(${name})
    sky_test_code_unoptimised(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endfunction()
  sky_ads_tsan_test(unit_ads ${SKY_ADS_GAME_TESTS})
  sky_link_whole(unit_ads game_ads)
  sky_ads_tsan_test(unit_adsdk ${SKY_ADS_SDK_TESTS})
  sky_ads_tsan_test(unit_net ${SKY_ADS_NET_TESTS})
endif()
