# The versification table: generated in the build tree from the mapping in
# ORVO_BIBLE_VERSIFICATION_DIR and our own rows (reader/versification_own.rows).
set(_vers_mapping "${ORVO_BIBLE_VERSIFICATION_DIR}/mapping.tsv")
if(NOT EXISTS "${_vers_mapping}")
  message(FATAL_ERROR "ORVO_BIBLE_VERSIFICATION_DIR: no mapping.tsv in ${ORVO_BIBLE_VERSIFICATION_DIR}")
endif()
set(_vers_dir "${CMAKE_CURRENT_LIST_DIR}")
set(ORVO_READER_VERS_TABLE "${CMAKE_CURRENT_BINARY_DIR}/generated/versification_table.cpp")
add_custom_command(
  OUTPUT "${ORVO_READER_VERS_TABLE}"
  COMMAND ${CMAKE_COMMAND} -DMAPPING=${_vers_mapping} -DOWN=${_vers_dir}/versification_own.rows
          -DOUT=${ORVO_READER_VERS_TABLE} -P ${_vers_dir}/versification_gen.cmake
  DEPENDS "${_vers_mapping}" "${_vers_dir}/versification_own.rows" "${_vers_dir}/versification_gen.cmake"
  COMMENT "Generating the versification table"
  VERBATIM)
set(ORVO_READER_VERS_SOURCES "${_vers_dir}/versification.cpp" "${ORVO_READER_VERS_TABLE}")

