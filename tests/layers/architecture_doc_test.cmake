# docs/architecture.md shows the layers between its "layers" markers; the
# block must be the one the build wrote from the declared layers.
#   cmake -DGRAPH=<build>/layers/graph.md -DDOC=<repository>/docs/architecture.md [-DUPDATE=ON] -P architecture_doc_test.cmake
# With UPDATE=ON the document's block is replaced instead of compared.
cmake_minimum_required(VERSION 3.25)
set(begin "<!-- layers:begin (written from the build: see tests/layers/architecture_doc_test.cmake) -->\n")
set(end "<!-- layers:end -->")
file(READ ${GRAPH} graph)
file(READ ${DOC} doc)
string(FIND "${doc}" "${begin}" b)
string(FIND "${doc}" "${end}" e)
if(b EQUAL -1 OR e EQUAL -1 OR e LESS b)
  message(FATAL_ERROR "${DOC}: no block between the layers markers")
endif()
string(LENGTH "${begin}" begin_length)
math(EXPR start "${b} + ${begin_length}")
math(EXPR length "${e} - ${start}")
string(SUBSTRING "${doc}" ${start} ${length} shown)
if(shown STREQUAL graph)
  return()
endif()
if(UPDATE)
  string(SUBSTRING "${doc}" 0 ${start} head)
  string(SUBSTRING "${doc}" ${e} -1 tail)
  file(WRITE ${DOC} "${head}${graph}${tail}")
  message(STATUS "${DOC}: layers block updated")
  return()
endif()
message(FATAL_ERROR "${DOC} shows layers the build does not declare. Update it with\n"
                    "  cmake -DGRAPH=${GRAPH} -DDOC=${DOC} -DUPDATE=ON -P ${CMAKE_CURRENT_LIST_FILE}\n"
                    "The build's block:\n${graph}")
