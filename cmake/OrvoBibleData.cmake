# Packs the source texts into one generated container source per version,
# in the build tree. Each container is rebuilt only when its text or the
# packing tool changes; the build runs them in parallel.

# Catalogue order: the index of an id here is its row in the catalogue.
set(ORVO_BIBLE_IDS
  kjv asv web webster ylt darby bbe weymouth lsg martin luther elberfelder
  schlachter rv1909 rv1569 synodal almeida cuv ncv kr svv diodati vulgate byz
  ubsgreek bhs wlc svd de_schlachter el_greek es_rvr fi_finnish fi_pr fr_apee
  pt_aa pt_acf ro_cornilescu vi_vietnamese eo_esperanto)

set(ORVO_BIBLE_PACK_LEVEL 12 CACHE STRING
    "libdeflate level the containers are packed at (1 fastest to 12 smallest)")

if(NOT IS_DIRECTORY "${ORVO_BIBLE_TEXTS_DIR}")
  message(FATAL_ERROR "ORVO_BIBLE_TEXTS_DIR: no folder ${ORVO_BIBLE_TEXTS_DIR}")
endif()

# The packing functions with the cipher and the key; they share the
# container layout (src/container.h) with the decoder.
add_library(orvo_bible_pack_lib STATIC
  tools/pack/pack.cpp
  src/aes.cpp
  src/aes_tables.cpp
  src/key.cpp)
target_include_directories(orvo_bible_pack_lib PUBLIC tools/pack src include ${ORVO_GEN_DIR})
target_link_libraries(orvo_bible_pack_lib PUBLIC PkgConfig::LIBDEFLATE)

add_executable(orvo-bible-pack tools/pack/main.cpp)
target_link_libraries(orvo-bible-pack PRIVATE orvo_bible_pack_lib)

set(ORVO_DATA_DIR "${CMAKE_CURRENT_BINARY_DIR}/data")
file(MAKE_DIRECTORY "${ORVO_DATA_DIR}")
set(_data_sources "")
set(_data_headers "")
set(_aggregate "/* Generated: the containers of the built-in versions. */\n#ifndef ORVO_BIBLE_DATA_H\n#define ORVO_BIBLE_DATA_H\n")
set(_index 0)
foreach(id IN LISTS ORVO_BIBLE_IDS)
  set(_in "${ORVO_BIBLE_TEXTS_DIR}/${id}.tsv.gz")
  if(NOT EXISTS "${_in}")
    message(FATAL_ERROR "${_in}: missing source text of version ${id}")
  endif()
  set(_c "${ORVO_DATA_DIR}/bible_${id}_data.c")
  set(_h "${ORVO_DATA_DIR}/bible_${id}_data.h")
  add_custom_command(
    OUTPUT "${_c}" "${_h}"
    COMMAND orvo-bible-pack --index ${_index} --id ${id} --input "${_in}" --c "${_c}" --h "${_h}"
            --level ${ORVO_BIBLE_PACK_LEVEL}
    DEPENDS orvo-bible-pack "${_in}"
    COMMENT "Packing ${id}"
    VERBATIM)
  list(APPEND _data_sources "${_c}")
  list(APPEND _data_headers "${_h}")
  string(APPEND _aggregate "#include \"bible_${id}_data.h\"\n")
  math(EXPR _index "${_index} + 1")
endforeach()
string(APPEND _aggregate "#endif\n")
file(CONFIGURE OUTPUT "${ORVO_DATA_DIR}/orvo_bible_data.h" CONTENT "${_aggregate}")

add_custom_target(orvo_bible_data_headers DEPENDS ${_data_headers})
add_library(orvo_bible_data OBJECT ${_data_sources})
set_source_files_properties(${_data_sources} PROPERTIES COMPILE_OPTIONS "-O0;-g0")
add_dependencies(orvo_bible_data orvo_bible_data_headers)
list(APPEND ORVO_GEN_DIR "${ORVO_DATA_DIR}")
