# Unity batches of 16 sources, written by us rather than by CMake's UNITY_BUILD:
# CMake's batches include each source by its absolute path, so a clone in
# another folder misses the compiler cache on every batch. Ours include the
# source by its name, found through the area's include folder, whose path the
# cache rewrites relative to the checkout. The .cpp files stay in the target
# (headers for the IDE and automoc) but are not compiled on their own.
function(kova_unity_sources out)
  set(_cpps ${ARGN})
  list(FILTER _cpps INCLUDE REGEX "\\.cpp$")
  list(SORT _cpps)
  set(_files "")
  set(_text "")
  set(_count 0)
  set(_batch 0)
  list(LENGTH _cpps _total)
  foreach(_src IN LISTS _cpps)
    set_source_files_properties(${_src} PROPERTIES HEADER_FILE_ONLY ON)
    file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR} ${_src})
    string(APPEND _text "#include \"${_rel}\"\n")
    math(EXPR _count "${_count} + 1")
    math(EXPR _mod "${_count} % 16")
    if(_mod EQUAL 0 OR _count EQUAL _total)
      set(_file ${CMAKE_CURRENT_BINARY_DIR}/kova_unity_${_batch}.cpp)
      file(CONFIGURE OUTPUT ${_file} CONTENT "${_text}" @ONLY)
      list(APPEND _files ${_file})
      set(_text "")
      math(EXPR _batch "${_batch} + 1")
    endif()
  endforeach()
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# One folder, one library: kova_add_area(<area> DEPENDS <areas...> LIBS <other libraries...>)
# builds src/<area>/*.cpp into kova_<area>. An area reaches another only through
# what it links, so this call is the dependency graph of the program.
function(kova_add_area area)
  cmake_parse_arguments(A "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _sources)
    # An area whose first units have not landed yet: a library with nothing in it.
    add_library(kova_${area} INTERFACE)
    target_include_directories(kova_${area} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(dep IN LISTS A_DEPENDS)
      target_link_libraries(kova_${area} INTERFACE kova_${dep})
    endforeach()
    target_link_libraries(kova_${area} INTERFACE Qt6::Core ${A_LIBS})
    return()
  endif()
  kova_unity_sources(_unity ${_sources})
  add_library(kova_${area} STATIC ${_unity} ${_sources})
  target_include_directories(kova_${area} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(dep IN LISTS A_DEPENDS)
    target_link_libraries(kova_${area} PUBLIC kova_${dep})
  endforeach()
  target_link_libraries(kova_${area} PUBLIC Qt6::Core ${A_LIBS})
endfunction()

# kova_add_tests(<area> DEPENDS <areas...>): tests/<area>/*.cpp become one GoogleTest
# program. CTest runs it as KOVA_TEST_SHARDS shards (GoogleTest's own sharding), so
# the suite runs in parallel while each process pays the database engine's start
# once for many tests instead of once per test.
set(KOVA_TEST_SHARDS 6 CACHE STRING "Processes each test program is split into")
function(kova_add_tests area)
  cmake_parse_arguments(A "" "SHARDS" "DEPENDS;LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${area} ${_sources})
  foreach(dep IN LISTS A_DEPENDS)
    target_link_libraries(test_${area} PRIVATE kova_${dep})
  endforeach()
  target_link_libraries(test_${area} PRIVATE kova_testsupport GTest::gtest ${A_LIBS})
  set(_shards ${KOVA_TEST_SHARDS})
  if(A_SHARDS)
    set(_shards ${A_SHARDS})
  endif()
  math(EXPR _last "${_shards} - 1")
  # The test program sets QT_QPA_PLATFORM itself; scripts/kova.sh exports KOVA_TEST_DIR.
  foreach(_i RANGE ${_last})
    add_test(NAME ${area}:${_i} COMMAND test_${area})
    set_tests_properties(${area}:${_i} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_i}"
      LABELS ${area})
  endforeach()
endfunction()

# kova_add_xvfb_tests(<area> <suite or suite.test>...): the named tests of the
# area's program once more, in one process, under a virtual X display of its own
# with a window manager (scripts/xvfb-openbox.sh): activation, focus, modal loops
# and window sizes are then a real window system's, not the offscreen platform's.
# A bare name stands for its whole suite. Skipped (77) where Xvfb or openbox is
# missing. The process makes its folder under KOVA_TEST_DIR like every shard.
function(kova_add_xvfb_tests area)
  if(NOT TARGET test_${area})
    return()
  endif()
  set(_patterns "")
  foreach(_name IN LISTS ARGN)
    if(NOT _name MATCHES "\\.")
      string(APPEND _name ".*")
    endif()
    list(APPEND _patterns ${_name})
  endforeach()
  list(JOIN _patterns ":" _filter)
  add_test(NAME ${area}:xvfb
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/xvfb-openbox.sh $<TARGET_FILE:test_${area}> --gtest_filter=${_filter})
  set_tests_properties(${area}:xvfb PROPERTIES SKIP_RETURN_CODE 77 LABELS ${area})
endfunction()
