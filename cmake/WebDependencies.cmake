# Third-party libraries for the web build: SDL2, Bullet and Recast/Detour
# built for emscripten by web/deps.sh into ORCHARD_WEB_DEPS, and the
# header-only libraries of Debian's packages through a folder that holds only
# them (never /usr/include itself: its headers are the desktop's).
set(ORCHARD_WEB_DEPS ${CMAKE_SOURCE_DIR}/build-web/deps CACHE PATH "What web/deps.sh built")
set(prefix ${ORCHARD_WEB_DEPS}/install)
if(NOT EXISTS ${prefix}/lib/libSDL2.a)
  message(FATAL_ERROR "No web libraries in ${prefix}: run web/deps.sh (./build.sh web does)")
endif()

add_library(orchard_thirdparty INTERFACE)
add_library(orchard::thirdparty ALIAS orchard_thirdparty)
target_include_directories(orchard_thirdparty SYSTEM INTERFACE
  ${prefix}/include/SDL2 ${prefix}/include/bullet ${prefix}/include/recastnavigation
  ${ORCHARD_WEB_DEPS}/headers ${ORCHARD_WEB_DEPS}/headers/stb)
set(libs SDL2 BulletDynamics BulletCollision LinearMath DetourCrowd DetourTileCache Detour Recast)
foreach(lib ${libs})
  target_link_libraries(orchard_thirdparty INTERFACE ${prefix}/lib/lib${lib}.a)
endforeach()
target_compile_definitions(orchard_thirdparty INTERFACE GLM_FORCE_SILENT_WARNINGS)

# Exceptions (the scene parser and the command line throw) as WebAssembly's
# own, far cheaper than emscripten's JavaScript emulation of them.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# 128-bit SIMD lets the compiler vectorise loops (the headless game runs
# a tenth faster or more). Phones have it in Chrome since 91, Safari since 16.4.
add_compile_options(-msimd128)
add_link_options(-msimd128)

# Emscripten's libc++ has coroutines only as <experimental/coroutine>
# (platform/time/coroutine.h), which its compiler flags at every co_await.
add_compile_options(-Wno-deprecated-experimental-coroutine)
