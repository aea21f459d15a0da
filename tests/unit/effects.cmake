# Scene effects: blinking lamps, traffic lights, street lamps, billboards facing the helicopter.
sky_unit_test(unit_effects effects_test.cpp weather_test.cpp LINKS game)
