# Turns the versification mapping, and our own rows (martin's numbering, and
# joins the mapping lacks for the Vulgate), into a C++ table.
# Run at build time:
#   cmake -DMAPPING=<mapping.tsv> -DOWN=<versification_own.rows> -DOUT=<file.cpp> -P versification_gen.cmake
#
# Each input line is
#   from_scheme from_book from_chapter from_first from_last to_scheme to_book to_chapter to_first to_last
# with a header line first. Rows come out sorted by (scheme, book, chapter,
# first verse), with a second index sorted by target chapter, so the reader
# finds the rows of a chapter by binary search in either direction.

cmake_minimum_required(VERSION 3.20)

foreach(_v MAPPING OWN OUT)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "versification_gen: -D${_v}= is required")
  endif()
endforeach()

set(_schemes org rso vul martin)   # English is scheme 0 and has no rows

# Rows of the mapping that do not fit our texts, each checked verse by verse:
#  - synodal Isa 3:20-25 are KJV 3:21-26 ("rings and nose jewels" is KJV 3:21),
#    the mapping sends them to 3:16-21;
#  - synodal numbers Dan 5:31-6:28 as the KJV does ("It pleased Darius" is its
#    6:1), so the two rows that shift Daniel 6 by one verse are dropped.
# A correction whose row is not found stops the build, so that a new mapping
# is checked again rather than corrected twice.
set(_fix_from "rso|23|3|20|25|kjv|23|3|16|21" "rso|27|6|1|1|kjv|27|5|31|31" "rso|27|6|2|28|kjv|27|6|1|27")
set(_fix_to   "rso|23|3|20|25|kjv|23|3|21|26" "-"                           "-")

function(_pad out n width)
  string(LENGTH "${n}" _l)
  set(_s "${n}")
  while(_l LESS width)
    string(PREPEND _s "0")
    math(EXPR _l "${_l} + 1")
  endwhile()
  set(${out} "${_s}" PARENT_SCOPE)
endfunction()

set(_keys "")
set(_fixed "")
set(_nrows 0)
foreach(_file IN ITEMS "${MAPPING}" "${OWN}")
  if(NOT EXISTS "${_file}")
    message(FATAL_ERROR "versification_gen: ${_file}: no such file")
  endif()
  file(STRINGS "${_file}" _lines)
  list(POP_FRONT _lines _header)
  if(NOT _header MATCHES "^from_scheme\tfrom_book")
    message(FATAL_ERROR "versification_gen: ${_file}: unexpected header line")
  endif()
  set(_lineno 1)
  foreach(_line IN LISTS _lines)
    math(EXPR _lineno "${_lineno} + 1")
    if(_line STREQUAL "")
      continue()
    endif()
    string(REPLACE "\t" "|" _row "${_line}")
    list(FIND _fix_from "${_row}" _fi)
    if(_fi GREATER -1)
      list(APPEND _fixed "${_fi}")
      list(GET _fix_to ${_fi} _row)
      if(_row STREQUAL "-")
        continue()
      endif()
    endif()
    string(REPLACE "|" ";" _f "${_row}")
    list(LENGTH _f _n)
    if(NOT _n EQUAL 10)
      message(FATAL_ERROR "versification_gen: ${_file}:${_lineno}: expected 10 fields, found ${_n}")
    endif()
    list(GET _f 0 _s)
    list(FIND _schemes "${_s}" _si)
    list(GET _f 5 _ts)
    if(_si LESS 0 OR NOT _ts STREQUAL "kjv")
      message(FATAL_ERROR "versification_gen: ${_file}:${_lineno}: unknown scheme in '${_line}'")
    endif()
    math(EXPR _si "${_si} + 1")
    list(SUBLIST _f 1 4 _src)
    list(SUBLIST _f 6 4 _dst)
    foreach(_x IN LISTS _src)
      if(NOT _x MATCHES "^[0-9]+$" OR _x GREATER 255)
        message(FATAL_ERROR "versification_gen: ${_file}:${_lineno}: bad number '${_x}'")
      endif()
    endforeach()
    list(GET _src 0 _b)
    list(GET _src 1 _c)
    list(GET _src 2 _v1)
    list(GET _src 3 _v2)
    if(_b LESS 1 OR _b GREATER 86 OR _c LESS 1 OR _v1 LESS 1 OR _v2 LESS _v1)
      message(FATAL_ERROR "versification_gen: ${_file}:${_lineno}: bad source range in '${_line}'")
    endif()
    if(_dst STREQUAL "-;-;-;-")
      set(_dst 0 0 0 0)
    else()
      foreach(_x IN LISTS _dst)
        if(NOT _x MATCHES "^[0-9]+$" OR _x GREATER 255)
          message(FATAL_ERROR "versification_gen: ${_file}:${_lineno}: bad number '${_x}'")
        endif()
      endforeach()
      list(GET _dst 0 _tb)
      list(GET _dst 1 _tc)
      list(GET _dst 2 _t1)
      list(GET _dst 3 _t2)
      if(_tb LESS 1 OR _tb GREATER 86 OR _tc LESS 1 OR _t2 LESS _t1)
        message(FATAL_ERROR "versification_gen: ${_file}:${_lineno}: bad target range in '${_line}'")
      endif()
      # A run maps one to one; otherwise a single verse covers the target range.
      math(EXPR _ns "${_v2} - ${_v1}")
      math(EXPR _nt "${_t2} - ${_t1}")
      if(NOT _ns EQUAL 0 AND NOT _ns EQUAL _nt)
        message(FATAL_ERROR "versification_gen: ${_file}:${_lineno}: ranges of unequal length in '${_line}'")
      endif()
    endif()
    _pad(_kb ${_b} 3)
    _pad(_kc ${_c} 3)
    _pad(_kv ${_v1} 3)
    _pad(_kn ${_nrows} 5)
    string(REPLACE ";" "," _vals "${_si};${_src};${_dst}")
    list(APPEND _keys "${_si}|${_kb}|${_kc}|${_kv}|${_kn}|${_vals}")
    math(EXPR _nrows "${_nrows} + 1")
  endforeach()
endforeach()

list(REMOVE_DUPLICATES _fixed)
list(LENGTH _fixed _nfixed)
list(LENGTH _fix_from _nfix)
if(NOT _nfixed EQUAL _nfix)
  message(FATAL_ERROR "versification_gen: ${MAPPING}: a corrected row is missing; check the new mapping against the texts")
endif()

list(SORT _keys)
set(_body "")
set(_tkeys "")
set(_i 0)
foreach(_k IN LISTS _keys)
  string(REPLACE "|" ";" _parts "${_k}")
  list(GET _parts 5 _vals)
  string(APPEND _body "  {${_vals}},\n")
  string(REPLACE "," ";" _v "${_vals}")
  list(GET _v 0 _s)
  list(GET _v 5 _tb)
  list(GET _v 6 _tc)
  _pad(_kb ${_tb} 3)
  _pad(_kc ${_tc} 3)
  _pad(_ki ${_i} 5)
  list(APPEND _tkeys "${_s}|${_kb}|${_kc}|${_ki}|${_i}")
  math(EXPR _i "${_i} + 1")
endforeach()
list(SORT _tkeys)
set(_tbody "")
foreach(_k IN LISTS _tkeys)
  string(REPLACE "|" ";" _parts "${_k}")
  list(GET _parts 4 _ki)
  string(APPEND _tbody "  ${_ki},\n")
endforeach()

file(WRITE "${OUT}.tmp"
"// Generated from the versification mapping at build time; do not edit.\n"
"#include \"versification_table.h\"\n\n"
"const VersMapRow vers_map_rows[] = {\n${_body}};\n"
"const int vers_map_row_count = ${_nrows};\n\n"
"const unsigned short vers_map_by_target[] = {\n${_tbody}};\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
