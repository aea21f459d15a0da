# Advertising: AdsManager, VexaAds and the triggers against a scripted SDK.
sky_unit_test(unit_ads ads_test.cpp houseads_test.cpp local_http_server.cpp)
sky_link_whole(unit_ads game)
# HTTP against a local server started by the test, JSON reading, picture decoding.
sky_unit_test(unit_net net_test.cpp local_http_server.cpp)
# The desktop advertising SDK and its screen.
sky_unit_test(unit_adsdk adsdk_test.cpp mainthread_test.cpp local_http_server.cpp)
