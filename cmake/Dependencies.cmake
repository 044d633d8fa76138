# Every third-party library of the client, found once for all modules.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

if(TALMIRE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(TALMIRE_BENCH)
  find_package(benchmark REQUIRED)
endif()

# talmire::allocator: the process's allocator, for executables only (linking it replaces malloc
# and operator new for the whole process). Kept on the link line even where nothing calls it.
add_library(talmire_allocator INTERFACE)
add_library(talmire::allocator ALIAS talmire_allocator)
if(TALMIRE_ALLOCATOR STREQUAL "mimalloc")
  find_package(mimalloc 2.0 REQUIRED)
  target_link_libraries(talmire_allocator INTERFACE "-Wl,--push-state,--no-as-needed" mimalloc "-Wl,--pop-state")
  # Its policy (freed memory kept 5 s for the next burst, then given back once the threads that
  # freed it are quiet), compiled into every program that links it.
  target_sources(talmire_allocator INTERFACE ${PROJECT_SOURCE_DIR}/src/allocator/MimallocPolicy.cpp)
  target_link_libraries(talmire_allocator INTERFACE talmire_core)
elseif(TALMIRE_ALLOCATOR STREQUAL "jemalloc")
  pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
  target_link_libraries(talmire_allocator INTERFACE "-Wl,--push-state,--no-as-needed" PkgConfig::JEMALLOC "-Wl,--pop-state")
elseif(NOT TALMIRE_ALLOCATOR STREQUAL "glibc")
  message(FATAL_ERROR "TALMIRE_ALLOCATOR must be mimalloc, jemalloc or glibc, not ${TALMIRE_ALLOCATOR}")
endif()
