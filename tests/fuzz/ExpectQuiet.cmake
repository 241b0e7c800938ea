# Replays a fuzz target's corpus (PROGRAM, CORPUS) and fails when it crashes or writes anything to
# the standard output.
execute_process(COMMAND ${PROGRAM} ${CORPUS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${rc}")
endif()
string(LENGTH "${out}" bytes)
if(bytes GREATER 0)
  string(SUBSTRING "${out}" 0 600 head)
  message(FATAL_ERROR "${PROGRAM} wrote ${bytes} bytes to the standard output, starting:\n${head}")
endif()
