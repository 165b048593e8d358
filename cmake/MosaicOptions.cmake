# Compiler settings shared by every target of the project.
option(MOSAIC_WERROR "Treat compiler warnings as errors" OFF)
set(MOSAIC_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined")
option(MOSAIC_BUILD_TESTS "Build the unit and end-to-end tests" ON)
option(MOSAIC_REQUIRE_TESTS "Stop when the tests cannot be built (GoogleTest missing)" OFF)
option(MOSAIC_WHOLE_TEST_PROGRAMS
  "Run each unit test program as one test, not each of its cases in a process of its own" OFF)
# How the programs link their runtime:
#   default         the project's choice: on Linux as static-runtime, so that a build from
#                   source starts as fast as the packaged programs (the dynamic C++ runtime
#                   costs about 3 ms and 45 page faults of every run); a sanitizer or fuzzer
#                   build keeps the shared runtime: AddressSanitizer intercepts the exceptions
#                   thrown inside it (__cxa_throw), which a static libstdc++ bypasses, leaving
#                   stale stack poison behind, and ThreadSanitizer does not support it at all;
#   shared          as the toolchain does it: libstdc++ and libgcc as shared libraries;
#   static-runtime  libstdc++ and libgcc inside each program, glibc shared;
#   static          everything inside (the packages use it: the programs then run on any Linux
#                   distribution and start with about half the page faults).
# The Windows cross build is always static (cmake/toolchain-mingw-w64.cmake). A target that
# links a shared library built on the shared C++ runtime (Google Benchmark) sets the target
# property MOSAIC_SHARED_RUNTIME, so that one copy of the runtime serves both.
set(MOSAIC_LINK "default" CACHE STRING "Runtime linking: default, shared, static-runtime or static")
set_property(CACHE MOSAIC_LINK PROPERTY STRINGS default shared static-runtime static)
set(mosaic_link "${MOSAIC_LINK}")
if(mosaic_link STREQUAL "default")
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND
     NOT MOSAIC_SANITIZE AND NOT MOSAIC_FUZZ)
    set(mosaic_link "static-runtime")
  else()
    set(mosaic_link "shared")
  endif()
endif()
if(mosaic_link STREQUAL "static-runtime")
  add_link_options(
    "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:MOSAIC_SHARED_RUNTIME>>>:-static-libstdc++;-static-libgcc>")
elseif(mosaic_link STREQUAL "static")
  add_link_options(-static)
elseif(NOT mosaic_link STREQUAL "shared")
  message(FATAL_ERROR
    "MOSAIC_LINK is '${MOSAIC_LINK}': use default, shared, static-runtime or static")
endif()
message(STATUS "Runtime link of the programs: ${mosaic_link} (MOSAIC_LINK=${MOSAIC_LINK})")

# Every program links whole libraries but reaches only part of them. With each function and
# object in a section of its own, the linker leaves out what a program can never reach, which on
# Linux keeps a static program at about 1.7 MB instead of 2.5 and spares it about ten page
# faults at every start. Debug builds keep everything, for the debugger.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-ffunction-sections;-fdata-sections>")
  add_link_options("$<$<NOT:$<CONFIG:Debug>>:-Wl,--gc-sections>")
endif()

add_library(mosaic_warnings INTERFACE)
target_compile_options(mosaic_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow>
  # Clang alone names a 64-bit value narrowed to 32 bits, which a 32-bit target (the browser's)
  # meets wherever a 64-bit size or offset becomes a size_t or streamsize.
  $<$<CXX_COMPILER_ID:Clang>:-Wshorten-64-to-32>
  $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${MOSAIC_WERROR}>>:-Werror>)

if(MOSAIC_SANITIZE)
  add_compile_options(-fsanitize=${MOSAIC_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${MOSAIC_SANITIZE})
endif()

# CTest lists a skipped test without its reason: after each run, CTest prints every skipped
# case with the reason it gave. The program name stays unquoted: CTest cannot run a quoted one.
if(MOSAIC_BUILD_TESTS)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CTestCustom.cmake CONTENT [[
set(CTEST_CUSTOM_POST_TEST "@CMAKE_COMMAND@ \"-DLOG=@CMAKE_BINARY_DIR@/Testing/Temporary/LastTest.log\" -P \"@CMAKE_CURRENT_LIST_DIR@/skip_reasons.cmake\"")
]] @ONLY)
endif()

# The line by which the test main says that every test it ran was skipped.
set(mosaic_skip_mark "\\[ ALL SKIPPED \\]")

# Tests: one executable per test file, each GoogleTest case registered with CTest.
# Under a cross-compiling emulator every executable runs as one CTest test, which keeps
# the emulator's start-up cost to one per file; so does the sanitizers' build
# (MOSAIC_WHOLE_TEST_PROGRAMS), whose every process pays for the sanitizers' start.
function(mosaic_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mosaic_warnings mosaic_test_main GTest::gtest)
  if(CMAKE_CROSSCOMPILING OR MOSAIC_WHOLE_TEST_PROGRAMS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "${mosaic_skip_mark}")
    if(MOSAIC_TEST_FIXTURES)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${MOSAIC_TEST_ENVIRONMENT}"
        FIXTURES_REQUIRED "${MOSAIC_TEST_FIXTURES}")
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
    # GoogleTest's list of the cases marks a case skipped by "[  SKIPPED ]" in its output, which
    # a failed set-up of its suite prints too: CTest reads the list through a copy that marks
    # skipped cases by the test main's own line instead.
    get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
    list(POP_BACK includes discovered)
    set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}[1]_tests.cmake")
    set(marked_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_marked_tests.cmake")
    set(skip_mark_include "${CMAKE_CURRENT_BINARY_DIR}/${name}_skip_mark.cmake")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/test_skip_mark.cmake.in" "${skip_mark_include}" @ONLY)
    list(APPEND includes "${skip_mark_include}")
    set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES "${includes}")
  endif()
endfunction()
