# The README's recipes around the tools, tried on the demo data:
#   RECIPE=hdm       a raw .hdm dump (the demo image without its header) is read as it is:
#                    fdmosaic draws the same four maps from it as from the FDI image;
#   RECIPE=floptool  the same dump made by floptool with the input format named, as the
#                    README's conversions are written (skipped, saying "skipped:", when
#                    floptool is missing);
#   RECIPE=pictures  mogrify writes PNG files of the same pixels beside the maps, which stay;
#                    montage puts the four into one overview picture, at full and at half size,
#                    both 8-bit PNG files; a shape bitmap in ImageMagick's default BMP form is
#                    refused where its BMP3: form is drawn with (skipped, saying "skipped:",
#                    when ImageMagick is missing).
# cmake -DRECIPE=... -DMAKE_DEMO_DATA=... -DFDMOSAIC=... -DDIRMOSAIC=... -DWORK=dir -P readme_recipes.cmake

function(run_in dir)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(status "${status}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

# expect_ok(WHAT): stops the test with WHAT and the output unless the last run_in succeeded.
macro(expect_ok what)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${output}")
  endif()
endmacro()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
run_in("${WORK}" "${MAKE_DEMO_DATA}" "${WORK}/demo")
expect_ok("make_demo_data")

set(maps ov.1.Lands_of_Maelis.bmp ov.2.Lands_of_the_Thornreach.bmp
  ov.3.Lands_of_the_Umbervale.bmp ov.4.Lands_of_Skarrowmere.bmp)

if(RECIPE STREQUAL "hdm" OR RECIPE STREQUAL "floptool")
  set(dir "${WORK}/hdm")
  file(MAKE_DIRECTORY "${dir}")
  if(RECIPE STREQUAL "hdm")
    # A dump of the bare volume: the demo image without its 4096-byte header.
    run_in("${dir}" sh -c "tail -c +4097 '${WORK}/demo/OV_Orvane.fdi' > game.hdm")
    expect_ok("cutting the header off")
  else()
    find_program(floptool_path floptool)
    if(NOT floptool_path)
      message("skipped: floptool (Debian package mame-tools) is not installed")
      file(REMOVE_RECURSE "${WORK}")
      return()
    endif()
    run_in("${dir}" "${floptool_path}" flopconvert pc98_fdi xdf "${WORK}/demo/OV_Orvane.fdi"
      game.hdm)
    expect_ok("floptool flopconvert pc98_fdi xdf")
  endif()
  run_in("${dir}" "${FDMOSAIC}" -d game.hdm)
  expect_ok("fdmosaic on the dump")
  file(MAKE_DIRECTORY "${dir}/fdi")
  run_in("${dir}/fdi" "${FDMOSAIC}" -d "${WORK}/demo/OV_Orvane.fdi")
  expect_ok("fdmosaic on the FDI image")
  foreach(map IN LISTS maps)
    file(SHA256 "${dir}/${map}" from_dump)
    file(SHA256 "${dir}/fdi/${map}" from_fdi)
    if(NOT from_dump STREQUAL from_fdi)
      message(FATAL_ERROR "${map} from the dump differs from the FDI image's")
    endif()
  endforeach()
  file(REMOVE_RECURSE "${WORK}")
  return()
endif()

foreach(program mogrify montage convert compare identify)
  find_program(${program}_path ${program})
  if(NOT ${program}_path)
    message("skipped: ImageMagick's ${program} is not installed")
    return()
  endif()
endforeach()
run_in("${WORK}" "${convert_path}" -version)
if(NOT output MATCHES "ImageMagick")
  message("skipped: ${convert_path} is not ImageMagick")
  return()
endif()

set(dir "${WORK}/maps")
file(MAKE_DIRECTORY "${dir}")
run_in("${dir}" "${DIRMOSAIC}" "${WORK}/demo/data")
expect_ok("dirmosaic")

# PNG files: the recipe, then the same pixels as each BMP file.
run_in("${dir}" sh -c "mogrify -format png ov.*.bmp")
expect_ok("mogrify -format png ov.*.bmp")
foreach(map IN LISTS maps)
  string(REGEX REPLACE "\\.bmp$" ".png" png "${map}")
  run_in("${dir}" "${identify_path}" -format "%m %wx%h" "${png}")
  if(NOT output STREQUAL "PNG 1344x1248")
    message(FATAL_ERROR "${png}: \"${output}\", not a PNG file of 1344x1248 pixels")
  endif()
  run_in("${dir}" "${compare_path}" -metric AE "${map}" "${png}" null:)
  expect_ok("${png} has the pixels of ${map} (${output})")
  if(NOT EXISTS "${dir}/${map}")
    message(FATAL_ERROR "mogrify removed ${map}: the README says the BMP files stay")
  endif()
endforeach()
file(REMOVE ${dir}/ov.1.Lands_of_Maelis.png ${dir}/ov.2.Lands_of_the_Thornreach.png
  ${dir}/ov.3.Lands_of_the_Umbervale.png ${dir}/ov.4.Lands_of_Skarrowmere.png)

# The overview: four maps, two to a row, in the order of their numbers.
run_in("${dir}" sh -c "montage ov.*.bmp -tile 2x2 -geometry +0+0 orvane.png")
expect_ok("montage")
run_in("${dir}" "${identify_path}" -format "%wx%h %z" orvane.png)
if(NOT output STREQUAL "2688x2496 8")
  message(FATAL_ERROR "orvane.png is \"${output}\", not 2688x2496 at 8 bits")
endif()
# At half size: resizing alone would give 16 bits a channel; the recipe keeps 8.
run_in("${dir}" sh -c
  "montage ov.*.bmp -tile 2x2 -geometry +0+0 -resize 50% -depth 8 orvane-half.png")
expect_ok("montage at half size")
run_in("${dir}" "${identify_path}" -format "%m %wx%h %z" orvane-half.png)
if(NOT output STREQUAL "PNG 1344x1248 8")
  message(FATAL_ERROR "orvane-half.png is \"${output}\", not an 8-bit PNG of 1344x1248")
endif()
set(offsets +0+0 +1344+0 +0+1248 +1344+1248)
foreach(i RANGE 3)
  list(GET maps ${i} map)
  list(GET offsets ${i} offset)
  run_in("${dir}" "${convert_path}" orvane.png -crop 1344x1248${offset} +repage quarter.png)
  expect_ok("cropping orvane.png")
  run_in("${dir}" "${compare_path}" -metric AE "${map}" quarter.png null:)
  expect_ok("orvane.png at ${offset} shows ${map} (${output})")
endforeach()

# Shape bitmaps: ImageMagick's default BMP header is refused, BMP3: is drawn with.
run_in("${dir}" "${convert_path}" -size 256x64 xc:red -type truecolor default.bmp)
expect_ok("writing a default BMP")
run_in("${dir}" "${DIRMOSAIC}" --overwrite -s default.bmp "${WORK}/demo/data")
if(status EQUAL 0 OR NOT output MATCHES
   "error: check_bitmap_header\\(\\) - not supported header type - support only Windows V3")
  message(FATAL_ERROR "dirmosaic should refuse ImageMagick's default BMP header:\n${output}")
endif()
run_in("${dir}" "${convert_path}" -size 256x64 xc:red -type truecolor -compress none
  BMP3:tiles.bmp)
expect_ok("writing a BMP3 file")
run_in("${dir}" "${DIRMOSAIC}" --overwrite -s tiles.bmp "${WORK}/demo/data")
expect_ok("dirmosaic with the BMP3 shape bitmap")
file(REMOVE_RECURSE "${WORK}")
