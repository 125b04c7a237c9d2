# The layer rule of cmake/JxcLayers.cmake on a tiny project of three layers:
# "low" sealed by "mid", "top" above "mid". A top source that includes a low
# header stops the configure; one that only asks mid passes, and an include of
# low added after the configure stops the build.
#   cmake -DJXC_ROOT=<repository> -DWORK=<scratch folder> -P layer_rule_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})

function(write_project dir top_source)
  file(WRITE ${dir}/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\nproject(layers LANGUAGES CXX)\n"
       "include(${JXC_ROOT}/cmake/JxcLayers.cmake)\n"
       "jxc_layer(t_low low)\ntarget_sources(t_low PRIVATE src/low/low.h src/low/low.cpp)\n"
       "jxc_layer(t_mid mid DEPS t_low SEALS t_low)\ntarget_sources(t_mid PRIVATE src/mid/mid.h src/mid/mid.cpp)\n"
       "jxc_layer(t_top top DEPS t_mid)\ntarget_sources(t_top PRIVATE src/top/top.cpp)\n")
  file(WRITE ${dir}/src/low/low.h "#pragma once\ninline int Low() { return 1; }\n")
  file(WRITE ${dir}/src/low/low.cpp "#include \"low/low.h\"\n")
  # mid's own header includes low: that reaches top's include path, and is allowed.
  file(WRITE ${dir}/src/mid/mid.h "#pragma once\n#include \"low/low.h\"\ninline int Mid() { return Low() + 1; }\n")
  file(WRITE ${dir}/src/mid/mid.cpp "#include \"mid/mid.h\"\n")
  file(WRITE ${dir}/src/top/top.cpp "${top_source}")
endfunction()

function(expect_failure what output)
  if(NOT output MATCHES "Layer rule broken in t_top" OR NOT output MATCHES "top\\.cpp includes \"low/low\\.h\": low/ is reached only through t_mid")
    message(FATAL_ERROR "${what}: no layer-rule message:\n${output}")
  endif()
endfunction()

set(wrong "#include \"low/low.h\"\nint Top() { return Low(); }\n")
set(right "#include \"mid/mid.h\"\nint Top() { return Mid(); }\n")

# 1. The wrong way round: configure fails with the message.
write_project(${WORK}/wrong "${wrong}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/wrong -B ${WORK}/wrong/build -G Ninja
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "configure of a top source including low/ succeeded")
endif()
expect_failure("configure" "${out}${err}")

# 2. The right way: configure and build pass.
write_project(${WORK}/right "${right}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/right -B ${WORK}/right/build -G Ninja
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configure of the right way round failed:\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/right/build RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "build of the right way round failed:\n${out}${err}")
endif()

# 3. An include of low/ added after the configure: the build fails (the
#    compiler alone would take it, the header is on the path through mid).
file(WRITE ${WORK}/right/src/top/top.cpp "${wrong}")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/right/build RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "build after adding an include of low/ succeeded")
endif()
expect_failure("build" "${out}${err}")

file(REMOVE_RECURSE ${WORK})
message(STATUS "layer rule holds: wrong way refused at configure and at build, right way built")
