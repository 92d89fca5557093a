# Installation: the shared library with its SONAME links, the header, a
# pkg-config file, a CMake package (orvo_bible::orvo_bible), the orvo-bible
# tool with its server program and its man page. Static libraries, the test
# core and the packing tool stay in the build tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORVO_BIBLE_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/orvo_bible")

install(TARGETS orvo_bible EXPORT orvo_bibleTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT runtime NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES include/orvo_bible.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

install(EXPORT orvo_bibleTargets
  NAMESPACE orvo_bible::
  DESTINATION ${ORVO_BIBLE_CMAKE_DIR}
  COMPONENT development)
configure_package_config_file(cmake/orvo_bibleConfig.cmake.in
  "${CMAKE_CURRENT_BINARY_DIR}/orvo_bibleConfig.cmake"
  INSTALL_DESTINATION ${ORVO_BIBLE_CMAKE_DIR})
write_basic_package_version_file(
  "${CMAKE_CURRENT_BINARY_DIR}/orvo_bibleConfigVersion.cmake"
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  "${CMAKE_CURRENT_BINARY_DIR}/orvo_bibleConfig.cmake"
  "${CMAKE_CURRENT_BINARY_DIR}/orvo_bibleConfigVersion.cmake"
  DESTINATION ${ORVO_BIBLE_CMAKE_DIR} COMPONENT development)

# pkg-config: the prefix is found from the .pc file's own place, so the file
# is right for whatever prefix `cmake --install --prefix` is given.
set(ORVO_BIBLE_PC_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ORVO_BIBLE_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _pc_up "/_p/${ORVO_BIBLE_PC_DIR}" "/_p")
  string(REGEX REPLACE "/$" "" _pc_up "${_pc_up}")
  set(ORVO_BIBLE_PC_PREFIX "\${pcfiledir}/${_pc_up}")
endif()
foreach(_d LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_d}}")
    set(ORVO_BIBLE_PC_${_d} "${CMAKE_INSTALL_${_d}}")
  else()
    set(ORVO_BIBLE_PC_${_d} "\${prefix}/${CMAKE_INSTALL_${_d}}")
  endif()
endforeach()
configure_file(cmake/orvo_bible.pc.in "${CMAKE_CURRENT_BINARY_DIR}/orvo_bible.pc" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/orvo_bible.pc"
  DESTINATION ${ORVO_BIBLE_PC_DIR} COMPONENT development)

# The tool finds the library beside it in any prefix.
if(TARGET orvo-bible)
  file(RELATIVE_PATH _bin_to_lib "/_p/${CMAKE_INSTALL_BINDIR}" "/_p/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(orvo-bible PROPERTIES INSTALL_RPATH "$ORIGIN/${_bin_to_lib}")
  install(TARGETS orvo-bible RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  # The server program `orvo-bible serve` runs is private to the tool: it goes
  # to libexec, and the tool finds it there by the path from its own folder.
  set(ORVO_BIBLE_SERVE_DIR "${CMAKE_INSTALL_LIBEXECDIR}/orvo-bible")
  file(RELATIVE_PATH _bin_to_serve "/_p/${CMAKE_INSTALL_BINDIR}" "/_p/${ORVO_BIBLE_SERVE_DIR}")
  target_compile_definitions(orvo-bible PRIVATE
    ORVO_SERVE_FROM_BINDIR="${_bin_to_serve}/orvo-bible-serve")
  file(RELATIVE_PATH _serve_to_lib "/_p/${ORVO_BIBLE_SERVE_DIR}" "/_p/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(orvo-bible-serve PROPERTIES INSTALL_RPATH "$ORIGIN/${_serve_to_lib}")
  install(TARGETS orvo-bible-serve RUNTIME DESTINATION ${ORVO_BIBLE_SERVE_DIR} COMPONENT runtime)
  install(FILES docs/orvo-bible.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endif()
