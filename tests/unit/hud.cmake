# Gameplay HUD, dialogs and the tutorial.
sky_unit_test(unit_hud hud_test.cpp hud_tutorial_test.cpp hud_shipped_test.cpp flow_fixture.cpp LINKS game)
