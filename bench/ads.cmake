# Frame time of the menu while house ads download from a local server.
sky_bench(bench_ads ads_bench.cpp ${CMAKE_SOURCE_DIR}/tests/unit/local_http_server.cpp LINKS game)
target_include_directories(bench_ads PRIVATE ${CMAKE_SOURCE_DIR}/tests/unit)
target_compile_definitions(bench_ads PRIVATE SKY_TEST_SCENES="${CMAKE_SOURCE_DIR}/tests/scenes")
