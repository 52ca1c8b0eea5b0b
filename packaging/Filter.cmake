# cmake -DINPUT=file -DOUTPUT=file -P Filter.cmake PROGRAM [ARGUMENT...]:
# runs the program with INPUT as its standard input and OUTPUT as its
# standard output, and fails when it fails. No shell is involved.
set(command)
math(EXPR last "${CMAKE_ARGC} - 1")
set(take OFF)
foreach(i RANGE ${last})
  if(take)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" MATCHES "Filter\\.cmake$")
    set(take ON)
  endif()
endforeach()
execute_process(COMMAND ${command} INPUT_FILE "${INPUT}" OUTPUT_FILE "${OUTPUT}.part" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "${command} < ${INPUT} failed: ${result}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
