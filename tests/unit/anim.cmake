sky_unit_test(unit_anim anim_test.cpp LINKS platform_anim platform_physics)
