# How the browser build links the game: WebGL 2, OpenAL, files kept in the
# browser's storage, and the content packed beside the page.
set(WEB_FONTS /usr/share/fonts/truetype/dejavu)
target_link_options(miner PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
  -lopenal -lidbfs.js -sEXPORTED_RUNTIME_METHODS=ccall
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/engine/platform/web/shell.html"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${WEB_FONTS}/DejaVuSans.ttf@${WEB_FONTS}/DejaVuSans.ttf"
  "SHELL:--preload-file ${WEB_FONTS}/DejaVuSans-Bold.ttf@${WEB_FONTS}/DejaVuSans-Bold.ttf")
set_target_properties(miner PROPERTIES SUFFIX ".html")
set_property(TARGET miner APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/engine/platform/web/shell.html)
