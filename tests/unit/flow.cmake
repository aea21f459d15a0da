# Game flow: scene start, level loading, objectives, stars and coins, markers.
sky_unit_test(unit_flow flow_test.cpp flow_outcome_test.cpp flow_fixture.cpp LINKS game)
