# Opening addresses safely.
sky_unit_test(unit_system system_test.cpp)
