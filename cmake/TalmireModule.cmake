# The modules from the bottom up. A module links only modules before it in this list: the
# engine below, the game above, and game itself depends on core alone.
set(TALMIRE_MODULES core game net assets audio render ui windows app)

# talmire_module(<name> [DEPS <targets>...])
# One static library per module, built from every source file in src/<name>/.
# Sources are globbed so that adding a component touches only its own folder.
# A dependency on a module that is not below <name> in TALMIRE_MODULES stops the configure.
function(talmire_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(talmire_${name} STATIC ${sources})
  add_library(talmire::${name} ALIAS talmire_${name})
  target_include_directories(talmire_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(talmire_${name} PRIVATE -Wall -Wextra)
  target_link_libraries(talmire_${name} PUBLIC ${ARG_DEPS})
endfunction()

# talmire_tests(<module> [DEPS <targets>...])
# One GoogleTest program per module, built from every source file in tests/<module>/, with
# the shared fixtures of tests/support (fake clock, temporary folders, dev server).
function(talmire_tests module)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target ${module}_tests)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE
    TALMIRE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    TALMIRE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE talmire::${module} ${ARG_DEPS} talmire::testsupport
    GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# talmire_bench(<name> <source> [DEPS <targets>...])
function(talmire_bench name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
