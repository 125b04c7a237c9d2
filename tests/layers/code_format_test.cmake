# The C++ sources stand as the root's .clang-format writes them, so a format
# run never mixes into a change of behaviour.
#   cmake -DJXC_ROOT=<repository> -DCLANG_FORMAT=<program> -P code_format_test.cmake
cmake_minimum_required(VERSION 3.25)
set(files "")
foreach(dir src tests bench tools fuzz)
  file(GLOB_RECURSE found ${JXC_ROOT}/${dir}/*.cpp ${JXC_ROOT}/${dir}/*.h)
  list(APPEND files ${found})
endforeach()
list(FILTER files EXCLUDE REGEX "/node_modules/")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror --style=file ${files}
                WORKING_DIRECTORY ${JXC_ROOT} RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Not formatted (run clang-format -i on these files):\n${out}")
endif()
