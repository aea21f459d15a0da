# Keyboard and controller navigation (a fixture screen), and the options screen on the shipped
# main menu: a keyboard-only input script through the menu, the hangar and the options, the
# options after a restart, resetting the progress.
sky_unit_test(unit_options navigation_test.cpp options_test.cpp LINKS game)
