# Third-party libraries, all from Debian's packages (see build.sh deps).
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 REQUIRED)
find_package(glm REQUIRED)
find_package(Threads REQUIRED)

# Recast/Detour ship neither a CMake nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
foreach(lib Recast Detour DetourTileCache DetourCrowd)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  list(APPEND RECAST_LIBRARIES ${RECAST_${lib}_LIBRARY})
endforeach()

find_path(STB_INCLUDE_DIR stb/stb_truetype.h REQUIRED)

add_library(orchard_thirdparty INTERFACE)
add_library(orchard::thirdparty ALIAS orchard_thirdparty)
target_include_directories(orchard_thirdparty SYSTEM INTERFACE
  ${RECAST_INCLUDE_DIR}/recastnavigation ${STB_INCLUDE_DIR}/stb)
target_link_libraries(orchard_thirdparty INTERFACE
  PkgConfig::BULLET PkgConfig::SDL2 PkgConfig::EPOXY
  nlohmann_json::nlohmann_json CLI11::CLI11 glm::glm ${RECAST_LIBRARIES} Threads::Threads)
target_compile_definitions(orchard_thirdparty INTERFACE GLM_FORCE_SILENT_WARNINGS)

find_package(GTest REQUIRED)
find_package(benchmark QUIET)
if(NOT benchmark_FOUND)
  set(ORCHARD_BENCH OFF)
endif()
