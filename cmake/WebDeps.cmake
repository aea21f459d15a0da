# The browser build's libraries, made from Debian's source packages that scripts/web unpacks
# into SKYLIFT_WEB_SOURCES (emscripten's own ports would download them). Only what the game
# uses is compiled: SDL2's video, events, joystick and timer parts with its emscripten
# backends, and Bullet's linear maths, collision and dynamics (each in its one-file form).
# Header-only libraries (glm, nlohmann-json, stb) come from Debian's -dev packages through a
# folder of links, so that no other host header can shadow emscripten's own.

set(SKYLIFT_WEB_SOURCES "" CACHE PATH "Unpacked SDL2 and Bullet sources for the browser build")
set(SKY_SDL2_DIR "${SKYLIFT_WEB_SOURCES}/sdl2")
set(SKY_BULLET_DIR "${SKYLIFT_WEB_SOURCES}/bullet")
if(NOT EXISTS "${SKY_SDL2_DIR}/include/SDL.h" OR NOT EXISTS "${SKY_BULLET_DIR}/src/btBulletDynamicsAll.cpp")
  message(FATAL_ERROR "SKYLIFT_WEB_SOURCES (\"${SKYLIFT_WEB_SOURCES}\") holds no sdl2/ and bullet/ "
                      "sources: build the page with scripts/web, which unpacks them")
endif()

set(SKY_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${SKY_HOST_HEADERS}")
foreach(dir glm nlohmann stb)
  if(NOT IS_DIRECTORY "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/install-deps installs it)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${SKY_HOST_HEADERS}/${dir}" SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${SKY_HOST_HEADERS}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${SKY_HOST_HEADERS}")
add_library(sky_stb INTERFACE)
target_include_directories(sky_stb SYSTEM INTERFACE "${SKY_HOST_HEADERS}")

# SDL2: the same choice of files as emscripten's own port, less audio, the 2D renderer,
# haptics, sensors and power (the game uses none of them). SDL_config.h picks
# SDL_config_emscripten.h; the defines below switch the unused subsystems off.
set(SKY_SDL2_SOURCES)
foreach(pattern
    *.c atomic/*.c dynapi/*.c events/*.c file/*.c joystick/*.c stdlib/*.c thread/*.c timer/*.c
    video/*.c video/yuv2rgb/*.c video/emscripten/*.c joystick/emscripten/*.c
    thread/generic/*.c timer/unix/*.c haptic/*.c haptic/dummy/*.c sensor/*.c sensor/dummy/*.c
    loadso/dummy/*.c filesystem/emscripten/*.c cpuinfo/*.c locale/*.c locale/emscripten/*.c
    misc/*.c misc/dummy/*.c libm/*.c)
  file(GLOB found "${SKY_SDL2_DIR}/src/${pattern}")
  list(APPEND SKY_SDL2_SOURCES ${found})
endforeach()
add_library(sky_sdl2 STATIC ${SKY_SDL2_SOURCES})
# Both spellings the code uses: <SDL.h> and <SDL2/SDL.h>.
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/sdl2-include")
file(CREATE_LINK "${SKY_SDL2_DIR}/include" "${CMAKE_BINARY_DIR}/sdl2-include/SDL2" SYMBOLIC)
target_include_directories(sky_sdl2 SYSTEM PUBLIC "${SKY_SDL2_DIR}/include" "${CMAKE_BINARY_DIR}/sdl2-include")
target_compile_definitions(sky_sdl2 PRIVATE SDL_AUDIO_DISABLED=1 SDL_RENDER_DISABLED=1 SDL_POWER_DISABLED=1
                                            SDL_SENSOR_DISABLED=1 SDL_LOADSO_DISABLED=1)
target_compile_options(sky_sdl2 PRIVATE -w)
set_target_properties(sky_sdl2 PROPERTIES UNITY_BUILD OFF)
add_library(SDL2::SDL2 ALIAS sky_sdl2)

# Bullet ships each library as one source file that includes all of its parts.
add_library(sky_bullet STATIC "${SKY_BULLET_DIR}/src/btLinearMathAll.cpp"
                              "${SKY_BULLET_DIR}/src/btBulletCollisionAll.cpp"
                              "${SKY_BULLET_DIR}/src/btBulletDynamicsAll.cpp")
target_include_directories(sky_bullet SYSTEM PUBLIC "${SKY_BULLET_DIR}/src")
target_compile_options(sky_bullet PRIVATE -w)
set_target_properties(sky_bullet PROPERTIES UNITY_BUILD OFF)
