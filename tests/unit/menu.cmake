# Main menu and hangar store: start from the settings store, toggles, hangar flag, play, Back key,
# stage models, the store card, buying, selecting, the turntable and the roster in flight.
sky_unit_test(unit_menu menu_test.cpp hangar_test.cpp LINKS game)
