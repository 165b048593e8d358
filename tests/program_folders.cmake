# Each program is a thin face on the libraries: no program folder includes a header of another
# program folder, and no program folder's CMake target links a library that another program
# folder defines. Fails naming each include and each link that crosses between programs.
#
#   cmake -DSOURCE_DIR=<repo> -P program_folders.cmake
#
# Program folders: every top-level folder whose CMakeLists.txt makes a program
# (add_executable), except the folders whose programs are tests, benchmarks, fuzz
# targets or the demo data's generator (source_folders.cmake names them). A new program folder
# is checked as soon as it exists.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "give -DSOURCE_DIR=<the project's source folder>")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/source_folders.cmake)

source_folders(programs "add_executable")

# The libraries each program folder defines.
foreach(program IN LISTS programs)
  file(READ "${SOURCE_DIR}/${program}/CMakeLists.txt" lists)
  string(REGEX MATCHALL "add_library[ \t\r\n]*\\([ \t\r\n]*[A-Za-z0-9_.+-]+" found "${lists}")
  set(libraries_of_${program})
  foreach(match IN LISTS found)
    string(REGEX REPLACE "add_library[ \t\r\n]*\\([ \t\r\n]*" "" name "${match}")
    list(APPEND libraries_of_${program} "${name}")
  endforeach()
endforeach()

set(crossings)
foreach(program IN LISTS programs)
  set(others ${programs})
  list(REMOVE_ITEM others "${program}")

  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/${program}/*.cpp" "${SOURCE_DIR}/${program}/*.h"
    "${SOURCE_DIR}/${program}/*.cc" "${SOURCE_DIR}/${program}/*.hpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" header
        "${line}")
      string(REGEX REPLACE "/.*$" "" folder "${header}")
      if(folder IN_LIST others)
        list(APPEND crossings "${source} includes ${header}")
      endif()
    endforeach()
  endforeach()

  # Every name in the folder's CMake files that is a library of another program folder.
  file(GLOB_RECURSE cmake_files RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/${program}/CMakeLists.txt" "${SOURCE_DIR}/${program}/*.cmake")
  foreach(cmake_file IN LISTS cmake_files)
    file(READ "${SOURCE_DIR}/${cmake_file}" lists)
    string(REGEX MATCHALL "target_link_libraries[ \t\r\n]*\\([^)]*\\)" links "${lists}")
    foreach(other IN LISTS others)
      foreach(library IN LISTS libraries_of_${other})
        foreach(link IN LISTS links)
          string(REGEX REPLACE "[()\t\r\n]" " " link " ${link} ")
          if(link MATCHES " ${library} ")
            list(APPEND crossings "${cmake_file} links ${library} of ${other}/")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
endforeach()

list(LENGTH programs program_count)
if(crossings)
  list(REMOVE_DUPLICATES crossings)
  string(REPLACE ";" "\n  " listed "${crossings}")
  message(FATAL_ERROR "program folders reach into each other:\n  ${listed}")
endif()
string(REPLACE ";" ", " named "${programs}")
message(STATUS "${program_count} program folders, none reaching into another: ${named}")
