sky_unit_test(unit_ui ui_test.cpp LINKS platform_ui)
