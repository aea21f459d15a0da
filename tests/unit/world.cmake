# The shipped world: its generated parts, landmarks, boundary and water, level start points,
# starting the game on a chosen level, each level's shape and marker, its objectives, outcomes
# that must not be won or lowered, the volumes of its mission buttons and placement cues, and
# reloads in place after a level that leave what a full load leaves.
sky_unit_test(unit_world world_test.cpp world_launch_test.cpp world_levels_test.cpp
              world_objectives_test.cpp world_outcome_test.cpp world_zones_test.cpp world_reload_test.cpp
              flow_fixture.cpp
              LINKS game)
