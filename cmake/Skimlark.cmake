# Helpers shared by every folder: one target per layer, one test executable per test folder.

function(skimlark_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(SKIMLARK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Under the sanitizers unoptimised code runs several times slower, so the tree compiles at -O1,
# which keeps every check and usable stack traces. (The tests too: their copies of the inline
# library code, nlohmann/json's above all, are the ones the linker keeps.)
if(SKIMLARK_SANITIZE OR SKIMLARK_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1)
  add_link_options(-fsanitize=address,undefined)
endif()
# The thread tree: the look-ups other threads make while the main thread switches locales.
if(SKIMLARK_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
endif()
# The fuzz targets share the sanitizer tree: every layer is instrumented for coverage as well, so
# that the code a target reaches through the libraries (the JSON reader, the loaders) is fuzzed
# too; the tests run on the same objects (the sanitizer runtime supplies the coverage hooks).
# clang 14 cannot compile coroutines with coverage and its function-type check together, so that
# one check is left out (after -fsanitize=undefined, which would turn it back on).
if(SKIMLARK_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
endif()

# The standard headers nearly every file includes, precompiled once per target.
set(skimlark_std_headers <algorithm> <cstdint> <functional> <map> <memory> <optional> <string>
    <string_view> <utility> <vector>)

# skimlark_precompile(TARGET <headers>...): precompiled headers for TARGET (unless
# SKIMLARK_PCH is off). Only libraries of our dependencies and the standard library go here, so
# that a file still names what it uses.
function(skimlark_precompile target)
  if(SKIMLARK_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# skimlark_layer_root(TARGET <folder>)
# Makes the headers of <folder> includable as "<folder>/name.h" by TARGET and by whatever links
# it, and by nothing else: each layer has an include root of its own in the build tree holding
# only a link to its folder. So a layer sees just the layers it links, and an include that skips
# the layering does not compile.
function(skimlark_layer_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  # Installed, the engine's headers are include/brambleworks/engine/ (localization/CMakeLists.txt).
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>
                                              $<INSTALL_INTERFACE:include/brambleworks>)
endfunction()

# skimlark_library(NAME DIR <folder> [DEPS <targets>...])
# A static library of every .cpp directly in <folder>, seeing its own layer and its DEPS.
function(skimlark_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  skimlark_layer_root(${name} ${ARG_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  skimlark_warnings(${name})
endfunction()

# skimlark_node_program(TARGET): in the web build, TARGET runs under node on the host's files.
function(skimlark_node_program target)
  if(EMSCRIPTEN)
    target_link_options(${target} PRIVATE ${SKIMLARK_WEB_NODE_LINK_OPTIONS})
  endif()
endfunction()

# skimlark_tests(NAME DIR <folder> [DEPS <targets>...] [EXCLUDE <file names>...]
#                [ENVIRONMENT <VAR=set:value>])
# One GoogleTest executable of every .cpp in <folder> (but the EXCLUDE ones), each test
# registered with CTest.
function(skimlark_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;EXCLUDE;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${ARG_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    return()
  endif()
  set(extra_properties)
  if(ARG_ENVIRONMENT)
    set(extra_properties ENVIRONMENT_MODIFICATION "${ARG_ENVIRONMENT}")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gmock GTest::gtest_main)
  skimlark_warnings(${name})
  skimlark_node_program(${name})
  # The test support library's precompiled headers, built once for every test executable.
  if(SKIMLARK_PCH)
    target_precompile_headers(${name} REUSE_FROM test_support)
  endif()
  # Parameterised tests are named by their cases' names alone, not the printed bytes of a value.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES NO_PRETTY_TYPES
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "SKIMLARK_BUILD_DIR=${PROJECT_BINARY_DIR}" ${extra_properties}
    DISCOVERY_TIMEOUT 60)
endfunction()

# skimlark_bench(NAME SOURCES <files>... DEPS <targets>...)
# The main() comes from benchmark_main, so that the files of one layer can share an executable
# without each defining its own.
function(skimlark_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  skimlark_warnings(${name})
endfunction()
