# The world's sounds: sounds spread over areas, wind with speed, the storm's lightning and
# thunder; and on the shipped content, where each plays.
sky_unit_test(unit_sound sound_world_test.cpp sound_shipped_test.cpp flow_fixture.cpp LINKS game)
