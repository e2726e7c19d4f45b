# The browser build's libraries, under the names the desktop build finds them
# by, so the engine's and the game's CMake files are the same on both.
# scripts/web-deps.sh builds them into MINER_WEB_PREFIX from Debian's sources;
# OpenAL, EGL and GLES come with the toolchain.
if(NOT MINER_WEB_PREFIX)
  message(FATAL_ERROR "MINER_WEB_PREFIX is not set: build for the browser with scripts/web-build.sh")
endif()
set(WEB_INCLUDE ${MINER_WEB_PREFIX}/include)
set(WEB_LIB ${MINER_WEB_PREFIX}/lib)

function(web_library target)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES;OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDES)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
  endif()
  if(ARG_LIBS)
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
  endif()
  if(ARG_DEFINES)
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
  endif()
  if(ARG_OPTIONS)
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_OPTIONS "${ARG_OPTIONS}" INTERFACE_LINK_OPTIONS "${ARG_OPTIONS}")
  endif()
endfunction()

web_library(nlohmann_json::nlohmann_json INCLUDES ${WEB_INCLUDE})
web_library(fmt::fmt INCLUDES ${WEB_INCLUDE} DEFINES FMT_HEADER_ONLY=1)
web_library(SQLite::SQLite3 INCLUDES ${WEB_INCLUDE} LIBS ${WEB_LIB}/libsqlite3.a)
web_library(SDL2::SDL2 INCLUDES ${WEB_INCLUDE}/SDL2 LIBS ${WEB_LIB}/libSDL2.a)
web_library(OpenAL::OpenAL LIBS -lopenal)
web_library(Threads::Threads)
web_library(PkgConfig::SNDFILE INCLUDES ${WEB_INCLUDE}
  LIBS "${WEB_LIB}/libsndfile.a;${WEB_LIB}/libvorbisenc.a;${WEB_LIB}/libvorbis.a;${WEB_LIB}/libFLAC.a;${WEB_LIB}/libopus.a;${WEB_LIB}/libogg.a")
web_library(PkgConfig::PCRE2 INCLUDES ${WEB_INCLUDE} LIBS ${WEB_LIB}/libpcre2-8.a DEFINES PCRE2_STATIC=1)
web_library(PkgConfig::EPOXY)
web_library(PkgConfig::EGL)
web_library(PkgConfig::STB INCLUDES ${WEB_INCLUDE}/stb LIBS ${WEB_LIB}/libstb.a)
# Pictures are written with stb_image_write in the browser (no zlib there).
web_library(PkgConfig::ZLIB)
web_library(PkgConfig::FREETYPE INCLUDES ${WEB_INCLUDE}/freetype2 LIBS ${WEB_LIB}/libfreetype.a)
web_library(CLI11::CLI11 INCLUDES ${WEB_INCLUDE})
# tiny_gltf.h (copied into the prefix); engine/render/TinyGltfBuild.cpp compiles it.
web_library(TinyGLTF::TinyGLTF INCLUDES ${WEB_INCLUDE})
set(GLM_INCLUDE_DIR ${WEB_INCLUDE})

# The browser's standard library lacks a few C++20 headers; the stand-ins in
# engine/platform/web/compat fill them for this build only.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/engine/platform/web/compat)
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
