# The autopilot: shipped levels won through the HUD, and the runs that report them.
sky_unit_test(unit_autopilot autopilot_test.cpp LINKS game)
