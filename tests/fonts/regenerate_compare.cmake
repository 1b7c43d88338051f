# Regenerates the glyph data and compares it with the committed sources.
#   cmake -DGENERATOR=... -DFONT_FILE=... -DOUT_DIR=... -DREFERENCE_DIR=... -P regenerate_compare.cmake
foreach(v GENERATOR FONT_FILE OUT_DIR REFERENCE_DIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(COMMAND "${GENERATOR}" "${FONT_FILE}" "${OUT_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "generator failed (${rc})")
endif()

file(GLOB generated RELATIVE "${OUT_DIR}" "${OUT_DIR}/*")
file(GLOB committed RELATIVE "${REFERENCE_DIR}" "${REFERENCE_DIR}/font_data*.cpp")
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "generated files [${generated}] differ from committed [${committed}]")
endif()
if(NOT generated)
  message(FATAL_ERROR "generator wrote no files")
endif()
foreach(f ${generated})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT_DIR}/${f}" "${REFERENCE_DIR}/${f}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "plot/${f} differs from a fresh run of qv_fontgen: regenerate it "
                        "(target qv_fontgen_update) or restore the generator")
  endif()
  message(STATUS "plot/${f}: identical")
endforeach()
