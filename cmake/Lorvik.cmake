# Helpers shared by every area.

# Each case of a test program is a CTest test of its own, in a process of its own; without, each
# program is one CTest test that runs its cases in one process. The sanitizer builds of make test
# take the second: starting a process under the sanitizers costs about half a second of CPU, and
# the tree has some 1,300 cases.
option(LORVIK_TEST_PER_CASE "Register every test case in CTest, each run in a process of its own" ON)

# lorvik_add_test(<name> SOURCES <files...> LIBS <targets...> [QT] [SERIAL])
# One GoogleTest program registered in CTest. QT links the test main that creates a
# QApplication (offscreen unless QT_QPA_PLATFORM is set); otherwise a main without Qt. Both take the
# locale from the environment, as a host process does. SERIAL keeps
# the program's tests from running at the same time as each other (a file beside the program).
function(lorvik_add_test name)
  cmake_parse_arguments(T "QT;SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # GoogleMock first in each batch of a unity build: a file's `using namespace` of a namespace with
  # a `testing` of its own would otherwise make GoogleMock's `testing` ambiguous in the next file.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests
                                           UNITY_BUILD_CODE_BEFORE_INCLUDE "#include <gmock/gmock.h>")
  if(T_QT)
    target_link_libraries(${name} PRIVATE lorvik_qt_test_main lorvik_testing ${T_LIBS} GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE lorvik_testing ${T_LIBS} GTest::gmock lorvik_test_main)
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;LORVIK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(LORVIK_TEST_PER_CASE)
    set(lock)
    if(T_SERIAL)
      set(lock RESOURCE_LOCK ${name})
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 120 ${lock})
  else()
    # The program's cases one after another in one process (SERIAL holds by itself).
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
  endif()
endfunction()

# lorvik_add_fuzz_target(<name> SOURCES <files...> CORPUS <folder> LIBS <targets...>)
# A decoder of untrusted input with its saved corpus. The sources define LLVMFuzzerTestOneInput.
# In every build <name>_replay runs each corpus file through it once (a test); in the fuzz build
# (clang, LORVIK_FUZZ) <name> is also a libFuzzer program, which `make fuzz` runs for a bounded time
# from a copy of the corpus (the list is bin/fuzz/fuzzers.txt).
function(lorvik_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  get_filename_component(corpus ${F_CORPUS} ABSOLUTE)
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "${name}: the corpus ${corpus} is missing")
  endif()
  add_executable(${name}_replay ${F_SOURCES})
  set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/tests)
  target_link_libraries(${name}_replay PRIVATE lorvik_fuzz_replay_main ${F_LIBS})
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${corpus})
  set_tests_properties(${name}_replay PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(LORVIK_FUZZ)
    add_executable(${name} ${F_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/fuzz)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE lorvik_testing ${F_LIBS})
    set_property(GLOBAL APPEND PROPERTY LORVIK_FUZZERS ${name})
    set_property(GLOBAL APPEND PROPERTY LORVIK_FUZZ_LIST "$<TARGET_FILE:${name}>\t${corpus}")
  endif()
endfunction()

# lorvik_add_tests()
# The tests/ folder of the current area. A missing one is an error, never a silent skip: an area
# whose tests went missing would otherwise pass.
function(lorvik_add_tests)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt is missing")
  endif()
  add_subdirectory(tests)
endfunction()

# lorvik_add_subfolders([EXCLUDE <names...>])
# Every folder below the current one that holds a CMakeLists.txt, in name order; a folder without
# one is an error. Adding such a folder touches no list.
function(lorvik_add_subfolders)
  cmake_parse_arguments(S "" "" "EXCLUDE" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} OR child IN_LIST S_EXCLUDE)
      continue()
    endif()
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${child} has no CMakeLists.txt")
    endif()
    add_subdirectory(${child})
  endforeach()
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

# lorvik_targets_below(<dir> <out>): every target declared in <dir> and the folders below it.
function(lorvik_targets_below dir out)
  get_directory_property(found DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    lorvik_targets_below(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# lorvik_add_programs_target(<name>)
# A target that builds every program, add-in and benchmark of the tree with their translations, and
# none of the tests nor what only they use (what lives in a tests/ folder or is built into bin/tests).
function(lorvik_add_programs_target name)
  lorvik_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(programs)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(type MATCHES "^(EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY)$" AND NOT folder MATCHES "/tests$"
       AND NOT output MATCHES "/tests$")
      list(APPEND programs ${target})
    elseif(target MATCHES "^translation-")
      list(APPEND programs ${target})
    endif()
  endforeach()
  add_custom_target(${name} DEPENDS ${programs})
endfunction()

# lorvik_linked_targets(<target> <out>)
# The targets <target> links, directly or through another target (itself included).
function(lorvik_linked_targets target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(link IN LISTS links)
      # $<LINK_LIBRARY:FEATURE,name> and the like: the name after the last comma.
      string(REGEX REPLACE "^\\$<[A-Z_]+:([A-Z_]+,)?([^>]+)>$" "\\2" link "${link}")
      list(APPEND queue ${link})
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# lorvik_autogen_for_qt_only(): moc, uic and rcc run only for the targets that link Qt; for the
# others (the driver, the register, the protocols, the add-in) they would only scan the sources and
# compile an empty unit.
function(lorvik_autogen_for_qt_only)
  lorvik_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    lorvik_linked_targets(${target} linked)
    list(FILTER linked INCLUDE REGEX "^Qt6?::Core$")
    if(NOT linked)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
  endforeach()
endfunction()

# lorvik_forbid_links(<target> <forbidden targets...>)
# Fails the configuration when target links any of the forbidden targets, directly or through
# another target: a layer that must stay out of a program does not creep back in unnoticed.
function(lorvik_forbid_links target)
  lorvik_linked_targets(${target} linked)
  foreach(forbidden IN LISTS ARGN)
    if(forbidden IN_LIST linked)
      message(FATAL_ERROR "${target} must not link ${forbidden}")
    endif()
  endforeach()
endfunction()
