# Book names in the readers' languages: the book-name data folder is read at
# build time and turned into a C table in the build tree by a small generator.
# The data's licence notice is installed with the documentation.

set(ORVO_BIBLE_BOOKNAMES_DIR "${CMAKE_CURRENT_SOURCE_DIR}/../shared/booknames" CACHE PATH
    "Folder of the book-name data (names.tsv, ambiguous.tsv, README.md) compiled into the reader")

foreach(_f names.tsv ambiguous.tsv README.md)
  if(NOT EXISTS "${ORVO_BIBLE_BOOKNAMES_DIR}/${_f}")
    message(FATAL_ERROR "ORVO_BIBLE_BOOKNAMES_DIR: no ${_f} in ${ORVO_BIBLE_BOOKNAMES_DIR}")
  endif()
endforeach()

if(NOT TARGET PkgConfig::UTF8PROC)
  pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
endif()

add_executable(orvo-bible-booknames-gen
  tools/booknames/booknames_gen.cpp
  reader/booknames_extra.cpp
  reader/booknames_norm.cpp
  reader/unicode.cpp)
target_include_directories(orvo-bible-booknames-gen PRIVATE reader)
target_link_libraries(orvo-bible-booknames-gen PRIVATE PkgConfig::UTF8PROC)

set(ORVO_BOOKNAMES_GEN_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated/booknames")
file(MAKE_DIRECTORY "${ORVO_BOOKNAMES_GEN_DIR}")
set(ORVO_BOOKNAMES_TABLE "${ORVO_BOOKNAMES_GEN_DIR}/booknames_table.c")
add_custom_command(
  OUTPUT "${ORVO_BOOKNAMES_TABLE}"
  COMMAND orvo-bible-booknames-gen
          --names "${ORVO_BIBLE_BOOKNAMES_DIR}/names.tsv"
          --ambiguous "${ORVO_BIBLE_BOOKNAMES_DIR}/ambiguous.tsv"
          --out "${ORVO_BOOKNAMES_TABLE}"
  DEPENDS orvo-bible-booknames-gen
          "${ORVO_BIBLE_BOOKNAMES_DIR}/names.tsv"
          "${ORVO_BIBLE_BOOKNAMES_DIR}/ambiguous.tsv"
  COMMENT "Generating the book-name table"
  VERBATIM)
set_source_files_properties("${ORVO_BOOKNAMES_TABLE}" PROPERTIES
  GENERATED TRUE COMPILE_OPTIONS "-O0;-g0")

# The reader's book-name sources with their table, and the Unicode character
# work they share with the search (position-independent, for the shared
# reader library and its tests).
add_library(orvo_bible_booknames STATIC
  reader/booknames.cpp
  reader/booknames_extra.cpp
  reader/booknames_norm.cpp
  reader/unicode.cpp
  "${ORVO_BOOKNAMES_TABLE}")
target_include_directories(orvo_bible_booknames PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/reader)
target_link_libraries(orvo_bible_booknames PUBLIC PkgConfig::UTF8PROC)

# Licence notice of the book-name data: its copyright line as the data's
# README gives it, with the permission notice that goes with it.
file(STRINGS "${ORVO_BIBLE_BOOKNAMES_DIR}/README.md" _bn_copyright REGEX "Copyright \\(c\\) [0-9]+")
string(REGEX MATCH "Copyright \\(c\\) [0-9]+ [^\"`]*[^\"`. ]" ORVO_BOOKNAMES_COPYRIGHT "${_bn_copyright}")
file(STRINGS "${ORVO_BIBLE_BOOKNAMES_DIR}/README.md" _bn_origin REGEX "Repository: https://")
string(REGEX MATCH "https://[^ )]+" ORVO_BOOKNAMES_ORIGIN "${_bn_origin}")
if(NOT ORVO_BOOKNAMES_COPYRIGHT OR NOT ORVO_BOOKNAMES_ORIGIN)
  message(FATAL_ERROR "${ORVO_BIBLE_BOOKNAMES_DIR}/README.md: no copyright line or origin for the licence notice")
endif()
set(ORVO_BOOKNAMES_NOTICE "${CMAKE_CURRENT_BINARY_DIR}/booknames-LICENSE.txt")
configure_file(cmake/booknames-LICENSE.txt.in "${ORVO_BOOKNAMES_NOTICE}" @ONLY)
include(GNUInstallDirs)
install(FILES "${ORVO_BOOKNAMES_NOTICE}"
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvo_bible COMPONENT runtime)
