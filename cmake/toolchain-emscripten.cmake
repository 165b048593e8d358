# The web page's build with Debian's Emscripten (apt-get install emscripten: version 3.1.6,
# clang 14 and libc++ 13, its system libraries prebuilt, so that it works offline): Emscripten's
# own toolchain file, then what this project needs on top of it.
#   cmake -S . -B build/web -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-emscripten.cmake
# (the `web` preset).
set(MOSAIC_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Emscripten's folder")

# Emscripten's toolchain would run the programs it builds with the node it finds; emcmake
# would add a flag that node 20 rejects. The page's tests and build steps run the module with
# this node, without flags.
find_program(MOSAIC_NODE node nodejs REQUIRED DOC "node, which runs the module at build time")
set(CMAKE_CROSSCOMPILING_EMULATOR "${MOSAIC_NODE}" CACHE FILEPATH
  "Runs a program of this build on the build host" FORCE)

include(${MOSAIC_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Exceptions are off by default in Emscripten, and a throw would abort: the paths that catch
# std::bad_alloc to print their memory message need them on, when compiling and linking.
# WebAssembly's 128-bit vectors (SIMD128, in every browser since 2021-2023) for the loops that
# the compiler or the code vectorises, such as the BMP writer's packing of 4-bit rows.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -msimd128")
# The maps of the PC-98 edition need more memory than the module starts with.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sALLOW_MEMORY_GROWTH=1")
# The optimising link runs Emscripten's JavaScript optimiser, which needs Debian's acorn; a
# node that is not Debian's own does not look there by itself.
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
