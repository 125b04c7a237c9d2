# One static library per source folder, stacked in layers. A library sees the
# headers of its own folder and of the layers it links, and nothing else: its
# include path is a folder of links made here that holds exactly those
# folders, so an include of a higher layer fails to compile instead of
# quietly creating a cycle.
#
#   jxc_layer(<target> <folder under src> [DEPS <layer target>...] [SEALS <layer target>...])
#
# DEPS are linked PUBLIC (static libraries need their order) and their folders
# become visible. Everything else (Qt modules, system libraries) is linked by
# the folder's own CMakeLists.txt.
#
# SEALS names layers below this one that the layers above reach only through
# it (the domain seals the database: windows ask the domain, they send no
# statement). Their headers stay on the include path above, since this
# layer's headers include them, but a source of a higher layer that includes
# one itself stops the build, at configure time and again at build time after
# an edit, unless that layer names the sealed layer in its own DEPS.
include(${CMAKE_CURRENT_LIST_DIR}/JxcLayerCheck.cmake)

function(jxc_layer target folder)
  cmake_parse_arguments(L "" "" "DEPS;SEALS" ${ARGN})
  add_library(${target} STATIC)
  set(folders ${folder})
  set(sealed "")  # "folder=sealing layer" pairs closed to this layer's sources
  set(direct ${folder})
  foreach(dep IN LISTS L_DEPS)
    get_target_property(dep_folders ${dep} JXC_LAYER_FOLDERS)
    get_target_property(dep_folder ${dep} JXC_LAYER_FOLDER)
    get_target_property(dep_sealed ${dep} JXC_LAYER_SEALED_ABOVE)
    list(APPEND folders ${dep_folders})
    list(APPEND direct ${dep_folder})
    if(dep_sealed)
      list(APPEND sealed ${dep_sealed})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  # A layer named in DEPS is reached directly, whoever seals it.
  set(closed "")
  foreach(pair IN LISTS sealed)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 f)
    if(NOT f IN_LIST direct)
      list(APPEND closed "${pair}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES closed)
  # What the layers above this one may not include: what is closed here, and
  # the folders this layer seals.
  set(above ${sealed})
  foreach(s IN LISTS L_SEALS)
    get_target_property(s_folder ${s} JXC_LAYER_FOLDER)
    list(APPEND above "${s_folder}=${target}")
  endforeach()
  list(REMOVE_DUPLICATES above)
  set_target_properties(${target} PROPERTIES JXC_LAYER_FOLDERS "${folders}" JXC_LAYER_FOLDER "${folder}"
                                             JXC_LAYER_SEALED_ABOVE "${above}" JXC_LAYER_CLOSED "${closed}"
                                             JXC_LAYER_DEPS "${L_DEPS}" JXC_LAYER_SEALS "${L_SEALS}")
  set_property(GLOBAL APPEND PROPERTY JXC_LAYERS ${target})

  set(farm ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${farm})
  foreach(f IN LISTS folders)
    get_filename_component(parent ${farm}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${f} ${farm}/${f} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${farm})
  target_link_libraries(${target} PUBLIC ${L_DEPS})
  if(closed)
    # The sources are added after this call: checked once the folder is read
    # (the values taken now; a deferred call reads its variables when it runs).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _jxc_layer_seal_check [[${target}]] [[${folder}]])")
  endif()
endfunction()

function(_jxc_layer_seal_check target folder)
  get_target_property(closed ${target} JXC_LAYER_CLOSED)
  get_target_property(sources ${target} SOURCES)
  get_target_property(base ${target} SOURCE_DIR)
  set(files "")
  foreach(s IN LISTS sources)
    get_filename_component(path ${s} ABSOLUTE BASE_DIR ${base})
    if(path MATCHES "^${CMAKE_SOURCE_DIR}/src/${folder}/" AND EXISTS ${path})
      list(APPEND files ${path})
    endif()
  endforeach()
  jxc_check_layer_includes(${target} "${files}" "${closed}")
  # Again at build time, for an include added after the last configure.
  set(args ${CMAKE_BINARY_DIR}/layers/${target}-seals.cmake)
  file(WRITE ${args} "set(JXC_CHECK_TARGET \"${target}\")\nset(JXC_CHECK_FILES \"${files}\")\n"
                     "set(JXC_CHECK_CLOSED \"${closed}\")\n")
  set(stamp ${CMAKE_BINARY_DIR}/layers/${target}-seals.stamp)
  add_custom_command(OUTPUT ${stamp}
                     COMMAND ${CMAKE_COMMAND} -DJXC_CHECK_ARGS=${args} -P ${JXC_LAYER_CHECK_SCRIPT}
                     COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
                     DEPENDS ${files} ${args} ${JXC_LAYER_CHECK_SCRIPT} VERBATIM)
  add_custom_target(${target}_seals DEPENDS ${stamp})
  add_dependencies(${target} ${target}_seals)
endfunction()

# The layers as they are declared, written as the block docs/architecture.md
# shows between its "layers" markers (a Mermaid graph and a table), so the
# document's picture is the build's and a test tells when it went stale.
function(jxc_write_layer_graph out)
  get_property(layers GLOBAL PROPERTY JXC_LAYERS)
  set(graph "```mermaid\ngraph BT\n")
  set(table "| library | folder | links | seals |\n|---|---|---|---|\n")
  foreach(t IN LISTS layers)
    get_target_property(folder ${t} JXC_LAYER_FOLDER)
    get_target_property(deps ${t} JXC_LAYER_DEPS)
    get_target_property(seals ${t} JXC_LAYER_SEALS)
    set(links "")
    foreach(d IN LISTS deps)
      string(APPEND graph "  ${t} --> ${d}\n")
      string(APPEND links "`${d}` ")
    endforeach()
    if(NOT deps)
      string(APPEND graph "  ${t}\n")
    endif()
    set(sealed "")
    foreach(s IN LISTS seals)
      string(APPEND sealed "`${s}` ")
    endforeach()
    string(STRIP "${links}" links)
    string(STRIP "${sealed}" sealed)
    string(APPEND table "| `${t}` | `src/${folder}` | ${links} | ${sealed} |\n")
  endforeach()
  string(APPEND graph "```\n")
  file(WRITE ${out} "${graph}\n${table}")
endfunction()
