# Chases and combat: chased vehicles, capture meter, reticle, detectors, missiles, targets, AI helicopters.
sky_unit_test(unit_chase chase_test.cpp combat_test.cpp vehicle_test.cpp flow_fixture.cpp LINKS game)
