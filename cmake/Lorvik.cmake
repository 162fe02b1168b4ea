# Helpers shared by every area.

# lorvik_add_test(<name> SOURCES <files...> LIBS <targets...> [QT])
# One GoogleTest program registered in CTest. QT links the test main that creates a
# QApplication (offscreen unless QT_QPA_PLATFORM is set); otherwise GTest's own main.
function(lorvik_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
  if(T_QT)
    target_link_libraries(${name} PRIVATE lorvik_qt_test_main ${T_LIBS} GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
    # Tests without a window: the set the sanitizer run of `make test` builds (target logic-tests).
    set_property(GLOBAL APPEND PROPERTY LORVIK_LOGIC_TESTS ${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LORVIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               TIMEOUT 120)
endfunction()

# lorvik_add_translation(<domain> <source dirs...>)
# Compiles locale/en/<domain>.po into bin/locale/en/LC_MESSAGES/<domain>.mo beside the programs;
# extracts the GetRes texts and the Designer form texts of the given folders (tests excluded) into
# locale/<domain>.pot of the build tree whenever a source changes; and adds the test translation_<domain>, which fails while a text of
# the .pot has no English translation in the .po.
function(lorvik_add_translation domain)
  set(po ${CMAKE_SOURCE_DIR}/locale/en/${domain}.po)
  set(mo ${CMAKE_BINARY_DIR}/bin/locale/en/LC_MESSAGES/${domain}.mo)
  set(pot ${CMAKE_BINARY_DIR}/locale/${domain}.pot)
  if(EXISTS ${po})
    add_custom_command(OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/locale/en/LC_MESSAGES
      COMMAND ${MSGFMT} --check-format -o ${mo} ${po}
      DEPENDS ${po} VERBATIM)
    add_custom_target(translation-${domain} ALL DEPENDS ${mo})
  endif()
  if(XGETTEXT)
    set(sources)
    foreach(d IN LISTS ARGN)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.h
                                                   ${CMAKE_SOURCE_DIR}/${d}/*.ui)
      list(APPEND sources ${found})
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/tests/")
    list(SORT sources)
    set(list_file ${CMAKE_BINARY_DIR}/locale/${domain}.sources)
    file(WRITE ${list_file}.new "")
    foreach(f IN LISTS sources)
      file(APPEND ${list_file}.new "${f}\n")
    endforeach()
    configure_file(${list_file}.new ${list_file} COPYONLY)
    add_custom_command(OUTPUT ${pot}
      COMMAND ${CMAKE_COMMAND} -DDOMAIN=${domain} -DOUT=${pot} -DFILES_FROM=${list_file} -DXGETTEXT=${XGETTEXT}
              -P ${CMAKE_SOURCE_DIR}/cmake/ExtractTexts.cmake
      DEPENDS ${sources} ${list_file} ${CMAKE_SOURCE_DIR}/cmake/ExtractTexts.cmake VERBATIM)
    add_custom_target(pot-${domain} ALL DEPENDS ${pot})
    find_program(MSGCMP msgcmp)
    if(MSGCMP AND EXISTS ${po})
      add_test(NAME translation_${domain} COMMAND ${MSGCMP} ${po} ${pot})
    endif()
  endif()
endfunction()
