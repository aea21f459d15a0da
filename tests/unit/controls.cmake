# The player's controls: bindings, pad events, equipment keys and hints, the fading touch
# controls and the options screen's Controls page on the shipped main menu.
sky_unit_test(unit_controls controls_test.cpp)
sky_link_whole(unit_controls game)
