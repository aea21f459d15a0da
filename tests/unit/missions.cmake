# Missions: fire fighting, rescue and oxygen, cargo, cut scenes, and where to go (the objective
# and the looks at it) and what the game says to a player who is stuck, on the shipped content.
sky_unit_test(unit_missions missions_fire_test.cpp missions_rescue_test.cpp missions_cargo_test.cpp missions_fixture.cpp
              intro_shipped_test.cpp hints_shipped_test.cpp flow_fixture.cpp LINKS game)
