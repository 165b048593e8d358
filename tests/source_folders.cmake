# The project's own folders, as the checks of tests/ see them: the top-level folders whose
# CMakeLists.txt matches a pattern (add_library, add_executable), apart from the folders that
# hold no code of the installed programs and the page.
#
#   include(source_folders.cmake)
#   source_folders(programs "add_executable")   # after SOURCE_DIR is set

set(not_product_folders bench demo fuzz tests testsupport)

# Sets out_var to the folders below SOURCE_DIR, sorted, whose CMakeLists.txt holds a command
# named by command_pattern (a regular expression) followed by "(".
function(source_folders out_var command_pattern)
  file(GLOB folder_lists RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*/CMakeLists.txt")
  set(found)
  foreach(folder_list IN LISTS folder_lists)
    get_filename_component(folder "${folder_list}" DIRECTORY)
    if(folder IN_LIST not_product_folders)
      continue()
    endif()
    file(READ "${SOURCE_DIR}/${folder_list}" cmake_text)
    if(cmake_text MATCHES "(${command_pattern})[ \t\r\n]*\\(")
      list(APPEND found "${folder}")
    endif()
  endforeach()
  list(SORT found)
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()
