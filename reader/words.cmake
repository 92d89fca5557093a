# The original-language word tables: generated in the build tree from the
# word lists and Strong's dictionary of ORVO_BIBLE_WORDS_DIR (and the wlc,
# bhs and byz texts of ORVO_BIBLE_TEXTS_DIR, to find the verses where text
# and data differ) by a small generator that reads them with zlib. The data's
# attribution goes into the library's answers (reader/words_notice.h) and
# into the installed notice words-NOTICE.txt.
find_package(ZLIB REQUIRED)
set(_wd_inputs "${ORVO_BIBLE_WORDS_DIR}/hebrew_oshb.tsv.gz" "${ORVO_BIBLE_WORDS_DIR}/greek_rp2018.tsv.gz"
    "${ORVO_BIBLE_WORDS_DIR}/greek_tr1550.tsv.gz" "${ORVO_BIBLE_WORDS_DIR}/greek_tr1894.tsv.gz"
    "${ORVO_BIBLE_WORDS_DIR}/strongs.tsv.gz" "${ORVO_BIBLE_TEXTS_DIR}/wlc.tsv.gz"
    "${ORVO_BIBLE_TEXTS_DIR}/bhs.tsv.gz" "${ORVO_BIBLE_TEXTS_DIR}/byz.tsv.gz")
foreach(_f ${_wd_inputs} "${ORVO_BIBLE_WORDS_DIR}/README.md")
  if(NOT EXISTS "${_f}")
    message(FATAL_ERROR "ORVO_BIBLE_WORDS_DIR / ORVO_BIBLE_TEXTS_DIR: no ${_f}")
  endif()
endforeach()

add_executable(orvo-bible-words-gen ${PROJECT_SOURCE_DIR}/tools/words/words_gen.cpp)
target_include_directories(orvo-bible-words-gen PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tools/gen)
target_link_libraries(orvo-bible-words-gen PRIVATE ZLIB::ZLIB)

set(ORVO_READER_WORDS_DIR "${CMAKE_BINARY_DIR}/generated/words")
file(MAKE_DIRECTORY "${ORVO_READER_WORDS_DIR}")
set(ORVO_READER_WORDS_TABLE "${ORVO_READER_WORDS_DIR}/words_table.cpp")
add_custom_command(
  OUTPUT "${ORVO_READER_WORDS_TABLE}"
  COMMAND orvo-bible-words-gen --words "${ORVO_BIBLE_WORDS_DIR}" --texts "${ORVO_BIBLE_TEXTS_DIR}"
          --out "${ORVO_READER_WORDS_TABLE}"
  DEPENDS orvo-bible-words-gen ${_wd_inputs}
  COMMENT "Generating the original-language word tables"
  VERBATIM)
# The blob is one string literal, longer than the 65,536 bytes the standard
# asks compilers to take (both take it; clang warns).
set_source_files_properties("${ORVO_READER_WORDS_TABLE}" PROPERTIES
  GENERATED TRUE COMPILE_OPTIONS "-O0;-g0;-Wno-overlength-strings")

# The attribution: the README's indented credit line for the whole folder
# (after "A credit line for the whole folder:"), joined.
file(STRINGS "${ORVO_BIBLE_WORDS_DIR}/README.md" _wd_lines)
set(_wd_state 0)
set(ORVO_WORDS_ATTRIBUTION "")
set(ORVO_WORDS_ATTRIBUTION_LINES "")
foreach(_line IN LISTS _wd_lines)
  if(_wd_state EQUAL 0 AND _line MATCHES "credit line for the whole folder")
    set(_wd_state 1)
  elseif(_wd_state EQUAL 1 AND _line MATCHES "^    +([^ ].*)$")
    string(STRIP "${CMAKE_MATCH_1}" _part)
    if(ORVO_WORDS_ATTRIBUTION STREQUAL "")
      set(ORVO_WORDS_ATTRIBUTION "${_part}")
    else()
      string(APPEND ORVO_WORDS_ATTRIBUTION " ${_part}")
    endif()
    string(APPEND ORVO_WORDS_ATTRIBUTION_LINES "  ${_part}\n")
  elseif(_wd_state EQUAL 1 AND NOT ORVO_WORDS_ATTRIBUTION STREQUAL "")
    set(_wd_state 2)
  endif()
endforeach()
if(NOT ORVO_WORDS_ATTRIBUTION OR ORVO_WORDS_ATTRIBUTION MATCHES "[\"\\\\]")
  message(FATAL_ERROR "${ORVO_BIBLE_WORDS_DIR}/README.md: no credit line for the whole folder")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/words_notice.h.in "${ORVO_READER_WORDS_DIR}/words_notice.h" @ONLY)

# The notice: the sources and their licences, with the credit line.
set(ORVO_WORDS_NOTICE "${CMAKE_BINARY_DIR}/words-NOTICE.txt")
configure_file(${PROJECT_SOURCE_DIR}/cmake/words-NOTICE.txt.in "${ORVO_WORDS_NOTICE}" @ONLY)
include(GNUInstallDirs)
install(FILES "${ORVO_WORDS_NOTICE}"
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvo_bible COMPONENT runtime)

set(ORVO_READER_WORDS_SOURCES "${CMAKE_CURRENT_LIST_DIR}/words.cpp" "${CMAKE_CURRENT_LIST_DIR}/morph.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/api_words.cpp" "${ORVO_READER_WORDS_TABLE}")
