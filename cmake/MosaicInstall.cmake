# `cmake --install`: the three programs into bin/ and their manual pages into share/man/man1/.
include(GNUInstallDirs)
foreach(tool fdmosaic dirmosaic shapesheet)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/docs/man/${tool}.1
      DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
