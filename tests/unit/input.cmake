# The device the player used last.
sky_unit_test(unit_input input_test.cpp LINKS platform_input)
