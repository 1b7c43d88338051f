# Runs a generator into a scratch folder and compares the file it writes with
# the committed copy, byte for byte.
#   cmake -DGENERATOR=... -DOUT_DIR=... -DFILE_NAME=... -DREFERENCE_DIR=... -P regenerate_compare.cmake
foreach(v GENERATOR OUT_DIR FILE_NAME REFERENCE_DIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(COMMAND "${GENERATOR}" "${OUT_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generator failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT_DIR}/${FILE_NAME}" "${REFERENCE_DIR}/${FILE_NAME}"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${FILE_NAME} differs from a fresh run of ${GENERATOR}: regenerate it or restore the generator")
endif()
message(STATUS "${FILE_NAME}: identical")
