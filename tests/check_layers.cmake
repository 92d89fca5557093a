cmake_policy(SET CMP0057 NEW)
# Fails when a file of the reader, the tool or the server reaches the core
# other than through its public header: a bible_ call outside the reader's
# door, or an include of a core header (a file of src/) anywhere but the
# door's one include of the core's message table.
# usage: cmake -DROOT=<source dir> -P check_layers.cmake
file(GLOB core_headers RELATIVE ${ROOT}/src ${ROOT}/src/*.h)
file(GLOB_RECURSE sources ${ROOT}/reader/*.cpp ${ROOT}/reader/*.h ${ROOT}/tools/cli/*.cpp
     ${ROOT}/tools/cli/*.h ${ROOT}/tools/serve/*.cpp ${ROOT}/tools/serve/*.h)
set(faults "")
foreach(f IN LISTS sources)
  file(RELATIVE_PATH rel ${ROOT} ${f})
  file(STRINGS ${f} includes REGEX "^#include \"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" name "${line}")
    if(name IN_LIST core_headers AND NOT (rel STREQUAL "reader/door.cpp" AND name STREQUAL "messages.h"))
      list(APPEND faults "${rel} includes the core's ${name}")
    endif()
  endforeach()
  if(rel MATCHES "^reader/" AND NOT rel STREQUAL "reader/door.cpp")
    file(STRINGS ${f} calls REGEX "[^_a-z]bible_[a-z_]+\\(")
    foreach(line IN LISTS calls)
      list(APPEND faults "${rel} calls the core: ${line}")
    endforeach()
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "layers crossed:\n  ${text}")
endif()
list(LENGTH sources n)
message(STATUS "layers: ${n} files, each through its door")
