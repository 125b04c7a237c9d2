# One static library per source folder, stacked in layers. A library sees the
# headers of its own folder and of the layers it links, and nothing else: its
# include path is a folder of links made here that holds exactly those
# folders, so an include of a higher layer fails to compile instead of
# quietly creating a cycle.
#
#   jxc_layer(<target> <folder under src> [DEPS <layer target>...])
#
# DEPS are linked PUBLIC (static libraries need their order) and their folders
# become visible. Everything else (Qt modules, system libraries) is linked by
# the folder's own CMakeLists.txt.
function(jxc_layer target folder)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  add_library(${target} STATIC)
  set(folders ${folder})
  foreach(dep IN LISTS L_DEPS)
    get_target_property(dep_folders ${dep} JXC_LAYER_FOLDERS)
    list(APPEND folders ${dep_folders})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set_target_properties(${target} PROPERTIES JXC_LAYER_FOLDERS "${folders}")

  set(farm ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${farm})
  foreach(f IN LISTS folders)
    get_filename_component(parent ${farm}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${f} ${farm}/${f} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${farm})
  target_link_libraries(${target} PUBLIC ${L_DEPS})
endfunction()
