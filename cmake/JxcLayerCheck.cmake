# The check behind jxc_layer's SEALS: no source of a layer includes a header of
# a folder closed to it. Included by JxcLayers.cmake (configure time) and run
# with -P and -DJXC_CHECK_ARGS=<file> by the build.
set(JXC_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# `closed` holds "folder=sealing layer" pairs.
function(jxc_check_layer_includes target files closed)
  set(problems "")
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
      foreach(pair IN LISTS closed)
        string(REPLACE "=" ";" parts "${pair}")
        list(GET parts 0 f)
        list(GET parts 1 sealer)
        string(FIND "${header}" "${f}/" at)
        if(at EQUAL 0)
          string(APPEND problems "\n  ${file} includes \"${header}\": ${f}/ is reached only through "
                                 "${sealer}; use what ${sealer} offers.")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "Layer rule broken in ${target}:${problems}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND JXC_CHECK_ARGS)
  include(${JXC_CHECK_ARGS})
  jxc_check_layer_includes("${JXC_CHECK_TARGET}" "${JXC_CHECK_FILES}" "${JXC_CHECK_CLOSED}")
endif()
