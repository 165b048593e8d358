# include_layers.cmake on small projects of its own: it lays out folders whose includes run
# one way, and fails naming the folders of a circle.
#
#   cmake -DSCRIPT=<include_layers.cmake> -DWORK=<folder> -P include_layers_check.cmake

file(REMOVE_RECURSE "${WORK}")

function(write_folder root folder kind)
  file(WRITE "${root}/${folder}/CMakeLists.txt" "add_${kind}(${folder} ${folder}.cpp)\n")
  set(text "")
  foreach(used IN LISTS ARGN)
    string(APPEND text "#include \"${used}/${used}.h\"\n")
  endforeach()
  file(WRITE "${root}/${folder}/${folder}.cpp" "${text}")
endfunction()

function(run_script root expect_failure expected)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${root}" -P "${SCRIPT}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_failure AND result EQUAL 0)
    message(FATAL_ERROR "passed ${root}, whose includes run in a circle:\n${out}${err}")
  elseif(NOT expect_failure AND NOT result EQUAL 0)
    message(FATAL_ERROR "failed ${root}, whose includes run one way:\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "did not say '${expected}':\n${out}${err}")
  endif()
endfunction()

# base <- middle <- top, and a test folder that includes everything is no layer.
set(layered "${WORK}/layered")
write_folder("${layered}" base library)
write_folder("${layered}" middle library base)
write_folder("${layered}" top executable middle base)
write_folder("${layered}" tests executable top middle base)
file(WRITE "${layered}/base/base_test.cpp" "#include \"top/top.h\"\n")
run_script("${layered}" FALSE "layer 3: top (base middle)")
run_script("${layered}" FALSE "3 folders in 3 layers, 3 includes between folders, none in a circle")

# base -> middle -> top -> base.
set(circle "${WORK}/circle")
write_folder("${circle}" base library top)
write_folder("${circle}" middle library base)
write_folder("${circle}" top executable middle)
write_folder("${circle}" apart library)
run_script("${circle}" TRUE "run in a circle through: base, middle, top")
message(STATUS "include_layers.cmake lays out one-way includes and names a circle")
