# The folders of the product in layers, as their includes make them: a folder stands above every
# folder whose headers it includes, so the data's flow reads from the bottom up (platform, then
# bitmaps and the FAT12 volume, the floppy containers, map rendering, the game's editions, the
# Tiled files, and the programs on top). Fails when the includes between folders run in a
# circle; prints each layer and, per folder, the folders it includes.
#
#   cmake -DSOURCE_DIR=<repo> -P include_layers.cmake
#
# Product folders: every top-level folder whose CMakeLists.txt defines a library or a program,
# except those that hold tests, benchmarks, fuzz targets and the demo data's generator
# (source_folders.cmake names them). Unit tests beside the sources (*_test.cpp) are left out.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "give -DSOURCE_DIR=<the project's source folder>")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/source_folders.cmake)

source_folders(folders "add_library|add_executable")

# The folders each folder's sources include, itself left out.
foreach(folder IN LISTS folders)
  set(uses_${folder})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      string(REGEX REPLACE "/.*$" "" used "${header}")
      if(NOT used STREQUAL folder AND used IN_LIST folders)
        list(APPEND uses_${folder} "${used}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES uses_${folder})
  list(SORT uses_${folder})
  set(level_${folder} 1)
endforeach()

# A folder's layer is one above the highest layer it includes. Layers settle within as many
# rounds as there are folders, unless the includes run in a circle.
list(LENGTH folders folder_count)
set(settled FALSE)
foreach(round RANGE ${folder_count})
  set(changed FALSE)
  foreach(folder IN LISTS folders)
    foreach(used IN LISTS uses_${folder})
      math(EXPR above "${level_${used}} + 1")
      if(above GREATER level_${folder})
        set(level_${folder} ${above})
        set(changed TRUE)
      endif()
    endforeach()
  endforeach()
  if(NOT changed)
    set(settled TRUE)
    break()
  endif()
endforeach()
if(NOT settled)
  set(circle)
  foreach(folder IN LISTS folders)
    if(level_${folder} GREATER folder_count)
      list(APPEND circle "${folder}")
    endif()
  endforeach()
  string(REPLACE ";" ", " named "${circle}")
  message(FATAL_ERROR "the includes between folders run in a circle through: ${named}")
endif()

set(top 1)
foreach(folder IN LISTS folders)
  if(level_${folder} GREATER top)
    set(top ${level_${folder}})
  endif()
endforeach()
set(arrows 0)
foreach(level RANGE 1 ${top})
  set(on_level)
  foreach(folder IN LISTS folders)
    if(level_${folder} EQUAL level)
      list(LENGTH uses_${folder} count)
      math(EXPR arrows "${arrows} + ${count}")
      string(REPLACE ";" " " below "${uses_${folder}}")
      list(APPEND on_level "${folder} (${below})")
    endif()
  endforeach()
  string(REPLACE ";" ", " named "${on_level}")
  message(STATUS "layer ${level}: ${named}")
endforeach()
message(STATUS "${folder_count} folders in ${top} layers, ${arrows} includes between folders, "
  "none in a circle")
