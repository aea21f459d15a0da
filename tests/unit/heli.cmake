sky_unit_test(unit_heli heli_test.cpp heli_flight_test.cpp heli_contact_test.cpp heli_parts_test.cpp heli_tuning_test.cpp
              heli_shipped_test.cpp LINKS game)
