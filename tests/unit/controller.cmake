# Game controllers: extra mappings from the data folder and the environment (through SDL's own
# controller support, with a virtual pad), and the rumble of a crash.
if(SKYLIFT_WINDOW)
  sky_unit_test(unit_controller controller_test.cpp LINKS game)
endif()
