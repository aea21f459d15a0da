# Desktop integration: crash reports (taking over a crashed run's report, keeping the newest
# few) and the pictures folder that screenshots go to.
sky_unit_test(unit_desktop crash_test.cpp pictures_test.cpp LINKS platform_core platform_system)
