# Main menu: start from the settings store, toggles, hangar flag, play, Back key, stage models.
sky_unit_test(unit_menu menu_test.cpp hangar_test.cpp)
sky_link_whole(unit_menu game)
