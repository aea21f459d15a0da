# Waypoint guide: list, events, arrow, and the rings that advance it.
sky_unit_test(unit_guide guide_test.cpp flow_fixture.cpp LINKS game)
