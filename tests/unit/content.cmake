# Everything shipped in assets/ loads cleanly and every name in it resolves.
sky_unit_test(unit_content content_test.cpp LINKS game)
