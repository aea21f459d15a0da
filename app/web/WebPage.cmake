# The page: index.html (shell.html), index.js, index.wasm and index.data, the content (its
# fonts too) as one data package, written to SKYLIFT_WEB_OUTPUT (scripts/web: build/web).
set(SKYLIFT_WEB_OUTPUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "Folder the page is written to")
set(SKY_WEB_DIR "${CMAKE_CURRENT_SOURCE_DIR}/web")

set_target_properties(skylift PROPERTIES OUTPUT_NAME index SUFFIX ".js"
                                         RUNTIME_OUTPUT_DIRECTORY "${SKYLIFT_WEB_OUTPUT}")
# The page itself loads index.js; it is copied as it stands.
add_custom_command(TARGET skylift POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${SKY_WEB_DIR}/shell.html" "${SKYLIFT_WEB_OUTPUT}/index.html"
  VERBATIM)
target_link_options(skylift PRIVATE
  "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=134217728"
  "SHELL:-s FORCE_FILESYSTEM=1" "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s EXPORTED_FUNCTIONS=_main,_malloc,_free,_sky_web_flush,_sky_web_setting_int,_sky_web_scene,_sky_web_widget_centre,_sky_web_object_position"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=ccall"
  -lidbfs.js
  "SHELL:--pre-js ${SKY_WEB_DIR}/pre.js"
  # The content, less what only the desktop build or the engine's tests use.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/README.md"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/scenes/Demo.json"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/scenes/DemoBlade.json")
# Relink when the page's own files or the content change.
file(GLOB_RECURSE SKY_WEB_CONTENT CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_property(TARGET skylift APPEND PROPERTY LINK_DEPENDS "${SKY_WEB_DIR}/shell.html" "${SKY_WEB_DIR}/pre.js"
                                                         ${SKY_WEB_CONTENT})
