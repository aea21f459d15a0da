# Opening addresses safely.
sky_unit_test(unit_system system_test.cpp LINKS platform_core platform_system)
