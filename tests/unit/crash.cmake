# Crash reports: taking over the report of a crashed run, keeping the newest few.
sky_unit_test(unit_crash crash_test.cpp)
