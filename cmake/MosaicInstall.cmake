# `cmake --install` and the packages: every program of the project, its manual page, the
# README, the licence, the changelog and the demo data.
#
#   Linux, under the prefix            Windows (the zip), at its top
#   bin/PROGRAM                        PROGRAM.exe
#   share/man/man1/PROGRAM.1.gz        (no manual pages)
#   share/doc/mosaic/README.md         README.txt, written for Windows users
#   share/doc/mosaic/messages.md       messages.txt (docs/messages.md)
#   share/doc/mosaic/*.png             (the README's pictures; README.txt has none)
#   share/doc/mosaic/LICENSE           LICENSE.txt
#   share/doc/mosaic/copyright         (the licence as Debian expects it)
#   share/doc/mosaic/changelog.gz      (CHANGELOG.md in Debian's changelog form)
#   share/mosaic/demo/...              demo/...  (OV_Orvane.fdi, data/MAP.BIN, data/EGATILES.BIN)
#   share/mosaic/mosaic.html           mosaic.html (the web page, when it has been built)
#   share/lintian/overrides/mosaic     (only in the Debian package: component "debian")
include(GNUInstallDirs)

# Who answers for the packages: the project, not a person.
set(MOSAIC_MAINTAINER "The fdmosaic and dirmosaic authors <authors@mosaic.invalid>")

# The programs that exist as targets, in the order the README presents them; a program added
# to the project belongs in this list, and its manual page in docs/man/PROGRAM.1.
set(mosaic_programs)
foreach(program fdmosaic dirmosaic shapesheet mapedit)
  if(TARGET ${program})
    list(APPEND mosaic_programs ${program})
  endif()
endforeach()

set(mosaic_package_dir "${CMAKE_BINARY_DIR}/package-files")
set(mosaic_package_outputs)

# The demo data, made by the project's own generator (the same bytes on every platform). The
# cross build runs its generator through the emulator, in a Wine prefix of the build's own.
set(mosaic_demo_dir "${mosaic_package_dir}/demo")
if(TARGET make_demo_data)
  set(demo_generator make_demo_data)
  if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
    set(demo_generator "${CMAKE_COMMAND}" -E env "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
      "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=" ${CMAKE_CROSSCOMPILING_EMULATOR}
      "$<TARGET_FILE:make_demo_data>")
  endif()
  set(demo_files "${mosaic_demo_dir}/OV_Orvane.fdi" "${mosaic_demo_dir}/data/MAP.BIN"
    "${mosaic_demo_dir}/data/EGATILES.BIN")
  add_custom_command(OUTPUT ${demo_files}
    COMMAND ${demo_generator} "${mosaic_demo_dir}"
    DEPENDS make_demo_data
    COMMENT "Generating the demo data that the packages carry"
    VERBATIM)
  list(APPEND mosaic_package_outputs ${demo_files})
  if(WIN32)
    set(demo_destination demo)
  else()
    set(demo_destination ${CMAKE_INSTALL_DATADIR}/mosaic/demo)
  endif()
  install(FILES "${mosaic_demo_dir}/OV_Orvane.fdi" DESTINATION ${demo_destination})
  install(FILES "${mosaic_demo_dir}/data/MAP.BIN" "${mosaic_demo_dir}/data/EGATILES.BIN"
    DESTINATION ${demo_destination}/data)
endif()

# The web page, made by the `web` preset with Emscripten (a build of its own, so this one
# cannot make it): installed when it has been built. The packages must hold it, and CPack stops
# without it (packaging/cpack_project_config.cmake).
set(MOSAIC_WEB_PAGE "${PROJECT_SOURCE_DIR}/build/web/web/mosaic.html" CACHE FILEPATH
  "The web page that installing and the packages take (made by the web preset)")
set(CPACK_MOSAIC_WEB_PAGE "${MOSAIC_WEB_PAGE}")
if(WIN32)
  install(FILES "${MOSAIC_WEB_PAGE}" DESTINATION . OPTIONAL)
else()
  install(FILES "${MOSAIC_WEB_PAGE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/mosaic OPTIONAL)
endif()

if(WIN32)
  install(TARGETS ${mosaic_programs} RUNTIME DESTINATION .)
  # Text files with the line ends Windows editors expect (the list's own line ends too, as
  # configure_file converts only those of the template).
  set(summary_fdmosaic "draws the maps from the PC-98 floppy disk image")
  set(summary_dirmosaic "draws the maps from the DOS data folder")
  set(summary_shapesheet "writes the game's tiles as a shape bitmap to edit")
  set(summary_mapedit "edits the continents in Tiled: mapedit.exe --help")
  set(MOSAIC_PROGRAM_LIST)
  foreach(program IN LISTS mosaic_programs)
    string(LENGTH "${program}.exe" length)
    math(EXPR padding "15 - ${length}")
    string(REPEAT " " ${padding} blanks)
    string(APPEND MOSAIC_PROGRAM_LIST "  ${program}.exe${blanks}${summary_${program}}\r\n")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in
    ${mosaic_package_dir}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${mosaic_package_dir}/LICENSE.txt
    @ONLY NEWLINE_STYLE CRLF)
  # The list of messages as it stands (no variables replaced), with Windows line ends.
  file(READ ${PROJECT_SOURCE_DIR}/docs/messages.md messages_text)
  string(REPLACE "\n" "\r\n" messages_text "${messages_text}")
  file(WRITE ${mosaic_package_dir}/messages.txt.new "${messages_text}")
  configure_file(${mosaic_package_dir}/messages.txt.new ${mosaic_package_dir}/messages.txt
    COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/docs/messages.md)
  install(FILES ${mosaic_package_dir}/README.txt ${mosaic_package_dir}/LICENSE.txt
    ${mosaic_package_dir}/messages.txt DESTINATION .)
else()
  install(TARGETS ${mosaic_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
  # The README links files of docs/ (its pictures, the list of messages), which are installed
  # beside it: the installed copy links them there. Rewritten at configure time, and the copy
  # touched only when it changes.
  file(READ ${PROJECT_SOURCE_DIR}/README.md readme_text)
  string(REGEX MATCHALL "\\]\\(docs/[^)/]+\\)" readme_doc_links "${readme_text}")
  # Brackets would upset CMake's lists: the names alone, before the list is read.
  string(REGEX REPLACE "\\]\\(docs/([^)/]+)\\)" "\\1" readme_doc_names "${readme_doc_links}")
  set(readme_doc_files ${PROJECT_SOURCE_DIR}/docs/messages.md)
  foreach(name IN LISTS readme_doc_names)
    list(APPEND readme_doc_files ${PROJECT_SOURCE_DIR}/docs/${name})
  endforeach()
  string(REGEX REPLACE "\\]\\(docs/([^)/]+)\\)" "](\\1)" readme_text "${readme_text}")
  # The changelog is installed in Debian's form, gzipped.
  string(REPLACE "](CHANGELOG.md)" "](changelog.gz)" readme_text "${readme_text}")
  list(REMOVE_DUPLICATES readme_doc_files)
  file(WRITE ${mosaic_package_dir}/README.md.new "${readme_text}")
  configure_file(${mosaic_package_dir}/README.md.new ${mosaic_package_dir}/README.md COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
  install(FILES ${mosaic_package_dir}/README.md ${readme_doc_files} ${PROJECT_SOURCE_DIR}/LICENSE
    DESTINATION ${doc_dir})

  # Manual pages and the changelog compressed as Debian wants them: gzip -9, no name or time
  # stamp inside, so that every build gives the same bytes.
  find_program(MOSAIC_GZIP gzip DOC "gzip, for the manual pages and the changelog")
  if(NOT MOSAIC_GZIP)
    message(FATAL_ERROR "gzip not found: it compresses the manual pages for installing")
  endif()
  # The pages carry the version of project(VERSION ...): docs/man/PROGRAM.1 says
  # @PROJECT_VERSION@, and the build's copy in man/ (read with man -l) says the number.
  foreach(program IN LISTS mosaic_programs)
    set(source_page ${PROJECT_SOURCE_DIR}/docs/man/${program}.1)
    if(EXISTS ${source_page})
      set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
      configure_file(${source_page} ${page} @ONLY)
      set(packed ${mosaic_package_dir}/man/${program}.1.gz)
      add_custom_command(OUTPUT ${packed}
        COMMAND "${CMAKE_COMMAND}" -E make_directory ${mosaic_package_dir}/man
        COMMAND "${CMAKE_COMMAND}" "-DGZIP=${MOSAIC_GZIP}" "-DINPUT=${page}" "-DOUTPUT=${packed}"
                -P ${PROJECT_SOURCE_DIR}/packaging/gzip_file.cmake
        DEPENDS ${page} ${PROJECT_SOURCE_DIR}/packaging/gzip_file.cmake
        VERBATIM)
      list(APPEND mosaic_package_outputs ${packed})
      install(FILES ${packed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endforeach()

  set(changelog ${mosaic_package_dir}/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md"
            "-DOUTPUT=${mosaic_package_dir}/changelog" "-DPACKAGE=${PROJECT_NAME}"
            "-DMAINTAINER=${MOSAIC_MAINTAINER}"
            -P ${PROJECT_SOURCE_DIR}/packaging/debian_changelog.cmake
    COMMAND "${CMAKE_COMMAND}" "-DGZIP=${MOSAIC_GZIP}" "-DINPUT=${mosaic_package_dir}/changelog"
            "-DOUTPUT=${changelog}" -P ${PROJECT_SOURCE_DIR}/packaging/gzip_file.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/packaging/debian_changelog.cmake
            ${PROJECT_SOURCE_DIR}/packaging/gzip_file.cmake
    COMMENT "Writing CHANGELOG.md as a Debian changelog"
    VERBATIM)
  list(APPEND mosaic_package_outputs ${changelog})
  # The licence in Debian's machine-readable copyright form: its text indented by one blank,
  # an empty line written as " .".
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
  set(MOSAIC_LICENSE_BODY)
  foreach(line IN LISTS licence_lines)
    if(line STREQUAL "")
      string(APPEND MOSAIC_LICENSE_BODY " .\n")
    else()
      string(APPEND MOSAIC_LICENSE_BODY " ${line}\n")
    endif()
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${mosaic_package_dir}/copyright @ONLY)
  install(FILES ${changelog} ${mosaic_package_dir}/copyright DESTINATION ${doc_dir})
  # Lintian's reading of the static link: for the Debian package alone, so a plain install
  # and the tarball leave it out (cmake/MosaicPackaging.cmake adds the component to the .deb).
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME}
    COMPONENT debian EXCLUDE_FROM_ALL)
endif()

# Part of every build, so that installing and packaging find the files in place; the demo
# target builds them too, so that `cmake --install` works right after it.
add_custom_target(package_files ALL DEPENDS ${mosaic_package_outputs})
if(TARGET demo)
  add_dependencies(demo package_files)
endif()
# Everything that installing takes and nothing else (no test): what the package workflows
# build before they package.
add_custom_target(package_contents)
add_dependencies(package_contents package_files ${mosaic_programs})
