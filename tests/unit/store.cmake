# Settings store tests. Some cases mount small tmpfs folders and skip themselves when that is not
# permitted; the crash and second-instance cases fork child processes.
if(NOT TARGET GTest::gtest_main)
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

add_executable(unit_store store_test.cpp)
target_link_libraries(unit_store PRIVATE platform_core platform_store GTest::gtest_main)
sky_defaults(unit_store)
sky_test_code_unoptimised(unit_store)
gtest_discover_tests(unit_store DISCOVERY_TIMEOUT 60)
