sky_unit_test(unit_path path_test.cpp LINKS platform_path platform_physics)
