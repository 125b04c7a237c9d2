# The checked-in scripts of src/db/schema are what the schema declaration
# (src/db/schema_def.cpp) makes: regenerated into WORK and compared byte for
# byte with CHECKED.
#   cmake -DTOOL=<schema_scripts> -DCHECKED=<src/db/schema> -DWORK=<folder> -P schema_scripts_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${TOOL} ${WORK} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "schema_scripts failed (${rc}):\n${err}")
endif()

file(GLOB made RELATIVE ${WORK} ${WORK}/*.sql)
file(GLOB checked RELATIVE ${CHECKED} ${CHECKED}/*.sql)
list(SORT made)
list(SORT checked)
find_program(DIFF diff)
set(problems "")
foreach(name IN LISTS made)
  if(NOT name IN_LIST checked)
    string(APPEND problems "  ${name}: not checked in\n")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${CHECKED}/${name} ${WORK}/${name} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    string(APPEND problems "  ${name}: differs from what the declaration makes\n")
    if(DIFF)
      execute_process(COMMAND ${DIFF} -u ${CHECKED}/${name} ${WORK}/${name} OUTPUT_VARIABLE shown)
      message("${shown}")
    endif()
  endif()
endforeach()
foreach(name IN LISTS checked)
  if(NOT name IN_LIST made)
    string(APPEND problems "  ${name}: the declaration makes no such script (remove it, or declare its step)\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "The scripts in ${CHECKED} are not what src/db/schema_def.cpp makes:\n${problems}"
                      "Edit the declaration, not the scripts, then rewrite them:\n"
                      "  cmake --build <build folder> --target update_schema_scripts")
endif()
message(STATUS "${CHECKED}: all scripts as the declaration makes them")
