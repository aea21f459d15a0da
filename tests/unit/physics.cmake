sky_unit_test(unit_physics physics_test.cpp physics_notice_test.cpp physics_body_test.cpp
              physics_rest_test.cpp physics_handler_test.cpp LINKS platform_physics)
