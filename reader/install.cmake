# Installation of the reader beside the core: the shared object with its
# links, its header, a pkg-config file and the CMake target
# orvo_bible::reader in the core's package.
include(GNUInstallDirs)

# The reader finds the core beside it in any prefix.
set_target_properties(orvo_bible_reader PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS orvo_bible_reader EXPORT orvo_bibleTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT runtime NAMELINK_COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/include/orvo_bible_reader.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# pkg-config: the prefix is found from the .pc file's own place.
set(_rd_pc_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ORVO_READER_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _rd_up "/_p/${_rd_pc_dir}" "/_p")
  string(REGEX REPLACE "/$" "" _rd_up "${_rd_up}")
  set(ORVO_READER_PC_PREFIX "\${pcfiledir}/${_rd_up}")
endif()
foreach(_d LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_d}}")
    set(ORVO_READER_PC_${_d} "${CMAKE_INSTALL_${_d}}")
  else()
    set(ORVO_READER_PC_${_d} "\${prefix}/${CMAKE_INSTALL_${_d}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/orvo_bible_reader.pc.in
  "${CMAKE_CURRENT_BINARY_DIR}/orvo_bible_reader.pc" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/orvo_bible_reader.pc"
  DESTINATION ${_rd_pc_dir} COMPONENT development)
