# Advertising: AdsManager, VexaAds and the triggers against a scripted SDK.
sky_unit_test(unit_ads ads_test.cpp)
sky_link_whole(unit_ads game)
