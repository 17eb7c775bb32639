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
  add_library(kova_${area} STATIC ${_sources})
  target_include_directories(kova_${area} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(dep IN LISTS A_DEPENDS)
    target_link_libraries(kova_${area} PUBLIC kova_${dep})
  endforeach()
  target_link_libraries(kova_${area} PUBLIC Qt6::Core ${A_LIBS})
  set_target_properties(kova_${area} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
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
