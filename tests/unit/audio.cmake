sky_unit_test(unit_audio audio_test.cpp audio_synth_test.cpp LINKS platform_audio)
