# Runs xgettext over the C++ sources listed in FILES_FROM and writes OUT; texts are marked by
# GetRes("...") or GetResQ("...").
get_filename_component(outdir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${outdir})
execute_process(COMMAND ${XGETTEXT} --from-code=UTF-8 --language=C++ --keyword=GetRes --keyword=GetResQ
                        --keyword=tr_noop --no-location --sort-output --package-name=${DOMAIN}
                        --files-from=${FILES_FROM} -o ${OUT}.new
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xgettext failed for ${DOMAIN}")
endif()
# xgettext writes nothing when there is no text; an empty catalogue keeps the output in place.
if(NOT EXISTS ${OUT}.new)
  file(WRITE ${OUT}.new "")
endif()
file(RENAME ${OUT}.new ${OUT})
message(STATUS "Wrote ${OUT}; merge with: msgmerge -U locale/en/${DOMAIN}.po ${OUT}")
