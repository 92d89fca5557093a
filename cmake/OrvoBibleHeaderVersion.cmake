# A library's version is spelled once, in its public header, as the macros
# <PREFIX>_MAJOR, <PREFIX>_MINOR, <PREFIX>_PATCH and <PREFIX>_STRING.
#
#   orvo_bible_header_version(<header> <PREFIX> <var>)
#
# reads them from <header> (relative to this project's source folder), checks
# that <PREFIX>_STRING is the three numbers joined, and sets <var> to the
# joined version and <var>_MAJOR, <var>_MINOR and <var>_PATCH to its parts.
function(orvo_bible_header_version header prefix var)
  set(_path "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../${header}")
  file(STRINGS "${_path}" _lines REGEX "^#define ${prefix}_(MAJOR|MINOR|PATCH|STRING) ")
  foreach(_part MAJOR MINOR PATCH)
    string(REGEX MATCH "#define ${prefix}_${_part} +([0-9]+)" _m "${_lines}")
    if(NOT _m)
      message(FATAL_ERROR "${header}: no ${prefix}_${_part}")
    endif()
    set(_${_part} "${CMAKE_MATCH_1}")
  endforeach()
  set(_version "${_MAJOR}.${_MINOR}.${_PATCH}")
  string(REGEX MATCH "#define ${prefix}_STRING +\"([^\"]*)\"" _m "${_lines}")
  if(NOT _m OR NOT CMAKE_MATCH_1 STREQUAL _version)
    message(FATAL_ERROR "${header}: ${prefix}_STRING is not \"${_version}\"")
  endif()
  set(${var} "${_version}" PARENT_SCOPE)
  foreach(_part MAJOR MINOR PATCH)
    set(${var}_${_part} "${_${_part}}" PARENT_SCOPE)
  endforeach()
endfunction()
