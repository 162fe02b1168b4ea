# Runs xgettext over the C++ sources of DIRS and writes OUT; texts are marked by GetRes("...").
set(files)
foreach(d IN LISTS DIRS)
  file(GLOB_RECURSE f ${d}/*.cpp ${d}/*.h)
  list(APPEND files ${f})
endforeach()
list(FILTER files EXCLUDE REGEX "/tests/")
get_filename_component(outdir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${outdir})
execute_process(COMMAND ${XGETTEXT} --from-code=UTF-8 --language=C++ --keyword=GetRes --keyword=tr_noop
                        --no-location --sort-output --package-name=${DOMAIN} -o ${OUT} ${files}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xgettext failed for ${DOMAIN}")
endif()
message(STATUS "Wrote ${OUT}; merge with: msgmerge -U locale/en/${DOMAIN}.po ${OUT}")
