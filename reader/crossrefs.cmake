# The cross-reference table: generated in the build tree from the pairs in
# ORVO_BIBLE_CROSSREFS_DIR (openbible.tsv.gz), numbered by the King James
# text of ORVO_BIBLE_TEXTS_DIR, by a small generator that reads them with
# zlib. zlib is needed at build time only; the library reads the table where
# it lies. The data's attribution, as its README gives it, goes into the
# library's answers (a generated header) and into the installed notice.
find_package(ZLIB REQUIRED)
foreach(_f "${ORVO_BIBLE_CROSSREFS_DIR}/openbible.tsv.gz" "${ORVO_BIBLE_CROSSREFS_DIR}/README.md"
           "${ORVO_BIBLE_TEXTS_DIR}/kjv.tsv.gz")
  if(NOT EXISTS "${_f}")
    message(FATAL_ERROR "ORVO_BIBLE_CROSSREFS_DIR / ORVO_BIBLE_TEXTS_DIR: no ${_f}")
  endif()
endforeach()

add_executable(orvo-bible-xrefs-gen ${PROJECT_SOURCE_DIR}/tools/xrefs/xrefs_gen.cpp)
target_include_directories(orvo-bible-xrefs-gen PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tools/gen)
target_link_libraries(orvo-bible-xrefs-gen PRIVATE ZLIB::ZLIB)

set(ORVO_READER_XREF_DIR "${CMAKE_BINARY_DIR}/generated/crossrefs")
file(MAKE_DIRECTORY "${ORVO_READER_XREF_DIR}")
set(ORVO_READER_XREF_TABLE "${ORVO_READER_XREF_DIR}/crossrefs_table.cpp")
add_custom_command(
  OUTPUT "${ORVO_READER_XREF_TABLE}"
  COMMAND orvo-bible-xrefs-gen --kjv "${ORVO_BIBLE_TEXTS_DIR}/kjv.tsv.gz"
          --pairs "${ORVO_BIBLE_CROSSREFS_DIR}/openbible.tsv.gz" --out "${ORVO_READER_XREF_TABLE}"
  DEPENDS orvo-bible-xrefs-gen "${ORVO_BIBLE_CROSSREFS_DIR}/openbible.tsv.gz"
          "${ORVO_BIBLE_TEXTS_DIR}/kjv.tsv.gz"
  COMMENT "Generating the cross-reference table"
  VERBATIM)
set_source_files_properties("${ORVO_READER_XREF_TABLE}" PROPERTIES
  GENERATED TRUE COMPILE_OPTIONS "-O0;-g0")

# The attribution: the lines the README gives under "credit it like this:",
# joined, and the data's page (its first openbible.info address).
file(STRINGS "${ORVO_BIBLE_CROSSREFS_DIR}/README.md" _xr_lines)
set(_xr_state 0)
set(ORVO_XREF_ATTRIBUTION "")
set(ORVO_XREF_ATTRIBUTION_LINES "")
set(ORVO_XREF_SOURCE_URL "")
foreach(_line IN LISTS _xr_lines)
  if(NOT ORVO_XREF_SOURCE_URL AND _line MATCHES "(https://www\\.openbible\\.info/[^) ]*)")
    set(ORVO_XREF_SOURCE_URL "${CMAKE_MATCH_1}")
  endif()
  if(_xr_state EQUAL 0 AND _line MATCHES "credit it like this:")
    set(_xr_state 1)
  elseif(_xr_state EQUAL 1 AND _line MATCHES "^    +([^ ].*)$")
    string(STRIP "${CMAKE_MATCH_1}" _part)
    string(APPEND ORVO_XREF_ATTRIBUTION "${_sep}${_part}")
    string(APPEND ORVO_XREF_ATTRIBUTION_LINES "  ${_part}\n")
    set(_sep " ")
  elseif(_xr_state EQUAL 1 AND NOT ORVO_XREF_ATTRIBUTION STREQUAL "")
    set(_xr_state 2)
  endif()
endforeach()
unset(_sep)
string(REGEX MATCH "https://creativecommons\\.org/[^) ]*" ORVO_XREF_LICENSE_URL "${ORVO_XREF_ATTRIBUTION}")
if(NOT ORVO_XREF_ATTRIBUTION OR NOT ORVO_XREF_SOURCE_URL OR NOT ORVO_XREF_LICENSE_URL
   OR ORVO_XREF_ATTRIBUTION MATCHES "[\"\\\\]")
  message(FATAL_ERROR "${ORVO_BIBLE_CROSSREFS_DIR}/README.md: no attribution (\"credit it like this:\"), "
                      "data address or licence address")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/crossrefs_notice.h.in "${ORVO_READER_XREF_DIR}/crossrefs_notice.h" @ONLY)
set(ORVO_XREF_NOTICE "${CMAKE_BINARY_DIR}/crossrefs-NOTICE.txt")
configure_file(${PROJECT_SOURCE_DIR}/cmake/crossrefs-NOTICE.txt.in "${ORVO_XREF_NOTICE}" @ONLY)
include(GNUInstallDirs)
install(FILES "${ORVO_XREF_NOTICE}"
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvo_bible COMPONENT runtime)

set(ORVO_READER_XREF_SOURCES "${CMAKE_CURRENT_LIST_DIR}/xrefs.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/api_crossrefs.cpp" "${ORVO_READER_XREF_TABLE}")
