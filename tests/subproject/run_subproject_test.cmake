# Configures, builds and runs the subproject consumer in WORK_DIR, with the
# test-only dependencies made unfindable. INITIAL_CACHE is a cmake -C file
# that sets the library's data settings (ORVO_BIBLE_TEXTS_DIR,
# ORVO_BIBLE_VERSIFICATION_DIR, ORVO_BIBLE_BOOKNAMES_DIR, ORVO_BIBLE_AES_KEY).
#   cmake -DSOURCE_DIR=... -DINITIAL_CACHE=... -DWORK_DIR=... -DGENERATOR=...
#         -DC_COMPILER=... -DCXX_COMPILER=... -P run_subproject_test.cmake
if(NOT EXISTS "${INITIAL_CACHE}")
  message(FATAL_ERROR "no initial cache ${INITIAL_CACHE}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -C "${INITIAL_CACHE}"
          -S "${CMAKE_CURRENT_LIST_DIR}" -B "${WORK_DIR}" -G "${GENERATOR}"
          -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
          -DORVO_BIBLE_SOURCE=${SOURCE_DIR}
          -DORVO_BIBLE_PACK_LEVEL=1
          -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
          -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON
          -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the subproject consumer did not configure")
endif()
# Only what the consumer needs: the library and its containers (packed at
# the fastest level), not the parent's other targets.
execute_process(COMMAND ${CMAKE_COMMAND} --build "${WORK_DIR}" -j 4 --target subproject_consumer
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the subproject consumer did not build")
endif()
execute_process(COMMAND "${WORK_DIR}/subproject_consumer" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^For God so loved the world, that he gave his only begotten Son")
  message(FATAL_ERROR "the subproject consumer printed: ${out}")
endif()
message(STATUS "subproject consumer: ${out}")
file(REMOVE_RECURSE "${WORK_DIR}")
