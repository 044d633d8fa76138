# The modules from the bottom up. A module links only modules before it in this list: the
# engine below, the game above, and game itself depends on core alone.
set(TALMIRE_MODULES core game net assets audio render ui windows app)

# talmire_module(<name> [DEPS <targets>...] [FOLDERS <folders>...])
# One static library per module, built from every source file in src/<name>/ and its
# sub-folders (game and app keep their sources in folders by concern). Sources are globbed
# so that adding a component touches only its own folder.
# A dependency on a module that is not below <name> in TALMIRE_MODULES stops the configure.
# FOLDERS orders the module's folders from the bottom up, as TALMIRE_MODULES orders the modules:
# a source that includes a header of a folder not before its own (talmire_folder_order_errors),
# or that sits outside the listed folders, stops the configure. The order is kept as the global
# property talmire_folders_<name> for the build checks.
function(talmire_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;FOLDERS" ${ARGN})
  list(FIND TALMIRE_MODULES ${name} own_index)
  if(own_index LESS 0)
    message(FATAL_ERROR "talmire_module(${name}): not a module; the modules are ${TALMIRE_MODULES}")
  endif()
  foreach(dep ${ARG_DEPS})
    if(dep MATCHES "^talmire(::|_)(.+)$")
      list(FIND TALMIRE_MODULES ${CMAKE_MATCH_2} dep_index)
      if(dep_index GREATER_EQUAL own_index)
        message(FATAL_ERROR "talmire_module(${name}): ${dep} is not below ${name}; "
                            "a module links only modules before it in: ${TALMIRE_MODULES}")
      endif()
    endif()
  endforeach()
  if(ARG_FOLDERS)
    talmire_folder_order_errors(${CMAKE_CURRENT_SOURCE_DIR} ${name} "${ARG_FOLDERS}" errors)
    if(errors)
      list(JOIN errors "\n  " text)
      message(FATAL_ERROR "talmire_module(${name}): a folder includes only folders before it in: "
                          "${ARG_FOLDERS}\n  ${text}")
    endif()
    set_property(GLOBAL PROPERTY talmire_folders_${name} ${ARG_FOLDERS})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(talmire_${name} STATIC ${sources})
  add_library(talmire::${name} ALIAS talmire_${name})
  target_include_directories(talmire_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(talmire_${name} PRIVATE -Wall -Wextra)
  target_link_libraries(talmire_${name} PUBLIC ${ARG_DEPS})
  # SDL's headers for the modules that draw, play or handle input (ui through render).
  set(sdl_headers "")
  if(ARG_DEPS MATCHES "PkgConfig::SDL2|talmire::render")
    set(sdl_headers <SDL.h>)
  endif()
  talmire_unity(talmire_${name} "${TALMIRE_UNITY_LIBRARY_BATCH}")
  talmire_pch(talmire_${name} ${sdl_headers})
  # Loading the precompiled header costs a source about 4 s: only the sources that read
  # nlohmann-json anyway come out ahead, so the others compile without it.
  if(TALMIRE_PCH)
    foreach(source ${sources})
      talmire_reaches_json(${source} reaches)
      if(NOT reaches)
        set_source_files_properties(${source} TARGET_DIRECTORY talmire_${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endif()
  talmire_light_debug_info(talmire_${name})
endfunction()

# talmire_folder_order_errors(<dir> <name> <folders> <out>)
# The includes in <dir>, the sources of module <name>, that go against <folders>, its folders
# from the bottom up: a header or source includes only its own folder and the folders before it,
# whether it names the header from the module down ("<name>/<folder>/...") or relative to
# itself. "." stands for the files directly in <dir>, which then take that place in the order.
# A file outside the listed folders is an error too, so a new folder must take a place in the
# order. <out> is the list of errors, one text each, empty when the order holds.
function(talmire_folder_order_errors dir name folders out)
  set(errors "")
  file(GLOB_RECURSE files RELATIVE ${dir} ${dir}/*.h ${dir}/*.hpp ${dir}/*.cpp)
  list(SORT files)
  foreach(file ${files})
    if(file MATCHES "^([^/]+)/")
      set(own ${CMAKE_MATCH_1})
    elseif("." IN_LIST folders)
      set(own .)
    else()
      list(APPEND errors "${name}/${file} is in none of the folders")
      continue()
    endif()
    list(FIND folders ${own} own_index)
    if(own_index LESS 0)
      if(NOT "${name}/${own} is not in the folder order" IN_LIST errors)
        list(APPEND errors "${name}/${own} is not in the folder order")
      endif()
      continue()
    endif()
    get_filename_component(file_dir ${dir}/${file} DIRECTORY)
    file(STRINGS ${dir}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
    foreach(line ${includes})
      string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" unused "${line}")
      set(header ${CMAKE_MATCH_1})
      set(target "")
      if(header MATCHES "^${name}/([^/]+)/")
        set(target ${CMAKE_MATCH_1})
      elseif(header MATCHES "^${name}/[^/]+$")
        set(target .)
      elseif(line MATCHES "\"" AND EXISTS ${file_dir}/${header})
        get_filename_component(resolved ${file_dir}/${header} ABSOLUTE)
        file(RELATIVE_PATH relative ${dir} ${resolved})
        if(relative MATCHES "^([^/.][^/]*)/")
          set(target ${CMAKE_MATCH_1})
        elseif(NOT relative MATCHES "^\\.\\./")
          set(target .)
        endif()
      endif()
      if(target)
        list(FIND folders ${target} target_index)
        if(target_index GREATER own_index)
          talmire_folder_label(${name} ${target} target_label)
          talmire_folder_label(${name} ${own} own_label)
          list(APPEND errors "${name}/${file} includes ${header}: ${target_label} is not below ${own_label}")
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} ${errors} PARENT_SCOPE)
endfunction()

# talmire_folder_label(<name> <folder> <out>): "<name>/<folder>", or "<name>" for its own files (".").
function(talmire_folder_label name folder out)
  if(folder STREQUAL ".")
    set(${out} ${name} PARENT_SCOPE)
  else()
    set(${out} ${name}/${folder} PARENT_SCOPE)
  endif()
endfunction()

# talmire_reaches_json(<file> <out>)
# Whether <file> includes nlohmann-json, itself or through the project's own headers (quoted
# includes, looked up beside the file, then under src/, tests/ and the project's root).
function(talmire_reaches_json file out)
  get_property(known GLOBAL PROPERTY "talmire_json:${file}" SET)
  if(known)
    get_property(value GLOBAL PROPERTY "talmire_json:${file}")
    set(${out} ${value} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "talmire_json:${file}" FALSE)  # an include cycle ends here
  get_filename_component(folder ${file} DIRECTORY)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(result FALSE)
  foreach(line ${includes})
    if(line MATCHES "<nlohmann/json")
      set(result TRUE)
    elseif(line MATCHES "\"([^\"]+)\"")
      set(name ${CMAKE_MATCH_1})
      set(found "")
      foreach(root ${folder} ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
        if(NOT found AND EXISTS ${root}/${name})
          set(found ${root}/${name})
        endif()
      endforeach()
      if(found)
        talmire_reaches_json(${found} reached)
        if(reached)
          set(result TRUE)
        endif()
      endif()
    endif()
    if(result)
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "talmire_json:${file}" ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# talmire_tests(<module> [DEPS <targets>...] [EXCLUDE <folders>...] [TIMEOUT <seconds>])
# One GoogleTest program per module, built from every source file in tests/<module>/ and its
# sub-folders, with the shared fixtures of tests/support (fake clock, temporary folders, dev
# server). EXCLUDE names sub-folders that build programs of their own. TIMEOUT (default 1200)
# is CTest's limit for each test, there only to end a test that hangs: keep it far above the
# tests' patience (180 s, tests/support/Patience.h) and what a passing test takes besides, so that
# a test whose wait runs out fails with its own message rather than being killed, and a test that
# computes much is not killed for a slow machine (under the sanitizers, at a load of 40 on 8
# cores, the read-ahead tests against a real peer took 280 s). A TALMIRE_TEST_PATIENCE_SCALE
# above 1 in the configure's environment multiplies it too, rounded up to a whole factor.
function(talmire_tests module)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;EXCLUDE" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 1200)
  endif()
  if("$ENV{TALMIRE_TEST_PATIENCE_SCALE}" MATCHES "^([0-9]+)(\\.[0-9]*)?$")
    set(factor ${CMAKE_MATCH_1})
    if("${CMAKE_MATCH_2}" MATCHES "[1-9]")
      math(EXPR factor "${factor} + 1")
    endif()
    if(factor GREATER 1)
      math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${factor}")
    endif()
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  set(target ${module}_tests)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE
    TALMIRE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TALMIRE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # The allocator the client ships, so that what a test measures of memory is what a player's
  # process takes.
  target_link_libraries(${target} PRIVATE talmire::${module} ${ARG_DEPS} talmire::testsupport
    GTest::gmock GTest::gtest_main talmire::allocator)
  # The code under test is the libraries', built as the configuration says; the tests' own code
  # needs no optimisation, which was a third of their compile time (GoogleTest's and
  # nlohmann-json's templates compiled again in every test source).
  target_compile_options(${target} PRIVATE -O0)
  talmire_unity(${target} "${TALMIRE_UNITY_TEST_BATCH}")
  talmire_test_pch(${target})
  talmire_light_debug_info(${target})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# talmire_bench(<name> <source> [DEPS <targets>...])
function(talmire_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark talmire::allocator)
  # tools/test builds them in the plain build too, where line tables are all they need.
  talmire_light_debug_info(${name})
endfunction()

# talmire_unity(<target> <batch size>)
# With TALMIRE_UNITY, a target's sources compile in batches of <batch size>, each batch one
# translation unit: the headers, the precompiled header's load and the template instantiations
# (GoogleTest's, nlohmann-json's) that every source repeats are paid once a batch. Names with
# internal linkage (anonymous namespaces, file statics) must therefore be unique within a
# target. A source that must stand alone sets SKIP_UNITY_BUILD_INCLUSION and says why; CMake
# also leaves out of the batches every source with source-level compile options.
function(talmire_unity target batch)
  if(TALMIRE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# talmire_light_debug_info(<target> [SOURCES <files>...])
# Line tables only (-g1) for a target, or for some of its sources, in the configurations that
# carry debug information: enough for backtraces and sanitizer reports, and a fraction of
# the compile time and object size of full debug information for template-heavy code. Every
# library and test program gets it; configure with -DTALMIRE_LIGHT_DEBUG_INFO=OFF to step
# through variables in a debugger.
function(talmire_light_debug_info target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  if(NOT TALMIRE_LIGHT_DEBUG_INFO)
    return()
  endif()
  set(option "$<$<CONFIG:Debug,RelWithDebInfo>:-g1>")
  if(ARG_SOURCES)
    set_property(SOURCE ${ARG_SOURCES} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${option})
  else()
    target_compile_options(${target} PRIVATE ${option})
  endif()
endfunction()

# talmire_pch(<target> [<headers>...])
# A target's precompiled header: nlohmann-json, the standard headers every module uses, and the
# extra headers given. Most of a source's compile time went into parsing and instantiating
# nlohmann-json's templates, which every reader of server data includes through JsonFields.h.
# Each target builds its own: their compile flags differ (SDL's, Boost's definitions), and a
# header built with other flags would be silently ignored.
#
# In a unity build a target of one or two batches goes without: the header is parsed once to
# make it and each batch loads it, where each batch would parse it once anyway (ui_tests, one
# batch: 10 CPU-s for the header and 24 for the batch with it, 29 for the batch without), and
# every batch waits for it. Call talmire_unity first.
function(talmire_pch target)
  if(NOT TALMIRE_PCH)
    return()
  endif()
  get_target_property(unity ${target} UNITY_BUILD)
  if(unity)
    get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
    get_target_property(sources ${target} SOURCES)
    list(LENGTH sources count)
    math(EXPR limit "2 * ${batch}")
    if(count LESS_EQUAL limit)
      return()
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE
    <nlohmann/json.hpp> <algorithm> <cstdint> <expected> <filesystem> <functional> <map> <memory> <optional>
    <string> <string_view> <vector> ${ARGN})
  # Through a precompiled header GCC 12 no longer hides its known false positives on
  # std::string concatenation inside the standard headers (its bugs 105329 and 105651).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
  endif()
endfunction()

# talmire_test_pch(<target>)
# A test program's precompiled header: the above with GoogleTest and GoogleMock.
function(talmire_test_pch target)
  talmire_pch(${target} <gmock/gmock.h> <gtest/gtest.h>)
endfunction()
