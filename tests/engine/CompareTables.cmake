# Runs SCRIPT with PYTHON to make MADE and fails unless it equals COMMITTED.
execute_process(COMMAND ${PYTHON} ${SCRIPT} ${MADE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${COMMITTED} ${MADE} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what ${SCRIPT} makes now: run it and commit the result")
endif()
