# Missions: fire fighting, rescue and oxygen, cargo, cut scenes.
sky_unit_test(unit_missions missions_fire_test.cpp missions_rescue_test.cpp missions_cargo_test.cpp missions_fixture.cpp LINKS game)
