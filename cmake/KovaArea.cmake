# One folder, one library: kova_add_area(<area> DEPENDS <areas...> LIBS <other libraries...>)
# builds src/<area>/*.cpp into kova_<area>. An area reaches another only through
# what it links, so this call is the dependency graph of the program.
function(kova_add_area area)
  cmake_parse_arguments(A "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(kova_${area} STATIC ${_sources})
  target_include_directories(kova_${area} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(dep IN LISTS A_DEPENDS)
    target_link_libraries(kova_${area} PUBLIC kova_${dep})
  endforeach()
  target_link_libraries(kova_${area} PUBLIC Qt6::Core ${A_LIBS})
  set_target_properties(kova_${area} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
endfunction()

# kova_add_tests(<area> DEPENDS <areas...>): tests/<area>/*.cpp become one GoogleTest
# program; CTest sees each test case on its own, so the suite runs in parallel.
function(kova_add_tests area)
  cmake_parse_arguments(A "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${area} ${_sources})
  foreach(dep IN LISTS A_DEPENDS)
    target_link_libraries(test_${area} PRIVATE kova_${dep})
  endforeach()
  target_link_libraries(test_${area} PRIVATE kova_testsupport GTest::gtest ${A_LIBS})
  include(GoogleTest)
  # The test program sets QT_QPA_PLATFORM itself; scripts/kova.sh exports KOVA_TEST_DIR.
  gtest_discover_tests(test_${area} DISCOVERY_TIMEOUT 60)
endfunction()
