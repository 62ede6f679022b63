# Helpers of the packaging scripts (script mode).

# run(<output-variable> <command>...): runs the command and fails with its output unless it
# succeeds; its standard output goes into the variable.
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${command}\n${stdout}\n${stderr}")
  endif()
  set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()
