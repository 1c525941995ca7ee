# The WebAssembly build (emscripten's toolchain): the libraries come from the folder that
# scripts/web builds them into (SKIMLARK_WEB_SYSROOT), never from the system, and the C++20 parts
# the toolchain's libc++ lacks come from web/compat.

set(SKIMLARK_WEB_SYSROOT "" CACHE PATH "Folder of the libraries built for the web (scripts/web)")
if(NOT EXISTS "${SKIMLARK_WEB_SYSROOT}/lib/libsqlite3.a")
  message(FATAL_ERROR "SKIMLARK_WEB_SYSROOT must name the folder scripts/web builds (run scripts/web)")
endif()

# skimlark_web_library(NAME TARGET [INCLUDE <subfolder>] [DEPS <targets>...])
function(skimlark_web_library name target)
  cmake_parse_arguments(ARG "" "INCLUDE" "DEPS" ${ARGN})
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${SKIMLARK_WEB_SYSROOT}/lib/lib${name}.a"
    INTERFACE_INCLUDE_DIRECTORIES "${SKIMLARK_WEB_SYSROOT}/include/${ARG_INCLUDE}"
    INTERFACE_LINK_LIBRARIES "${ARG_DEPS}")
endfunction()

skimlark_web_library(sqlite3 SQLite::SQLite3)
skimlark_web_library(simdjson simdjson::simdjson)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${SKIMLARK_WEB_SYSROOT}/include")
# No threads in the browser without cross-origin isolation: nothing to link.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
skimlark_web_library(gtest GTest::gtest)
skimlark_web_library(gtest_main GTest::gtest_main DEPS GTest::gtest)
skimlark_web_library(gmock GTest::gmock DEPS GTest::gtest)
skimlark_web_library(icudata ICU::data)
skimlark_web_library(icustubdata ICU::stubdata)
# The page loads ICU's data from a packed file (SKIMLARK_WEB_ICU_DATA) and links ICU's empty
# stand-in; every other program links the data.
skimlark_web_library(icuuc ICU::uc DEPS "$<IF:$<STREQUAL:$<TARGET_PROPERTY:NAME>,skimlark-page>,ICU::stubdata,ICU::data>")
file(GLOB SKIMLARK_WEB_ICU_DATA "${SKIMLARK_WEB_SYSROOT}/share/icu/icudt*.dat")
skimlark_web_library(icui18n ICU::i18n DEPS ICU::uc)
skimlark_web_library(z ZLIB::ZLIB)
skimlark_web_library(freetype Freetype::Freetype INCLUDE freetype2 DEPS ZLIB::ZLIB)
skimlark_web_library(SDL2 SDL2::SDL2 INCLUDE SDL2)
skimlark_web_library(SDL2_ttf SDL2_ttf::SDL2_ttf INCLUDE SDL2 DEPS "SDL2::SDL2;Freetype::Freetype")
skimlark_web_library(SDL2_mixer SDL2_mixer::SDL2_mixer INCLUDE SDL2 DEPS SDL2::SDL2)
skimlark_web_library(SDL2_image SDL2_image::SDL2_image INCLUDE SDL2 DEPS SDL2::SDL2)

# Every source sees the compatibility header first; <coroutine> resolves to web/compat/include.
add_library(web_compat STATIC ${PROJECT_SOURCE_DIR}/web/compat/float_chars.cpp)
target_include_directories(web_compat PUBLIC ${PROJECT_SOURCE_DIR})
add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/web/compat/compat.h"
  -I${PROJECT_SOURCE_DIR}/web/compat/include -I${PROJECT_SOURCE_DIR})
link_libraries(web_compat)

# No threads in a page that is not cross-origin isolated; code that would start one does the work
# on the main thread.
add_compile_definitions(SKIMLARK_NO_THREADS)

# The engine raises exceptions while loading; emcc turns them off unless asked.
add_compile_options(-fexceptions)
# <coroutine> above is the experimental one under the standard's names, which clang 14 accepts
# with a deprecation notice.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# Programs and tests run under node see the host's files as they are, like the desktop's, and
# compile their wasm at once (node's asynchronous path would use fetch). Their code is optimised
# when compiled; binaryen's -O3 pass at link time, which costs some 20 s a program, is kept for the
# page, whose download size it cuts.
set(SKIMLARK_WEB_NODE_LINK_OPTIONS -O1 -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/node/environment.js")
