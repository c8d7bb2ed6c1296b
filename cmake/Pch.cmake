# Precompiled headers. Three headers are precompiled once each, for three
# empty targets, and every C++ target of the tree reuses one of them:
#   velkor_pch_core     the standard library's and QtCore's common headers,
#                       for the targets that do not link QtWidgets;
#   velkor_pch_widgets  those and the common widgets, for the windows;
#   velkor_pch_tests    those and GoogleTest's, for the tests that link
#                       both.
# A target whose flags make its precompiled header unusable still builds
# (the compiler then reads the headers themselves, -Winvalid-pch says so).
# Called once, at the end of the top-level CMakeLists.
set(VELKOR_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

include(Targets)

# Whether `target` links `lib` (Widgets, gtest), directly or through the
# libraries it links.
function(velkor_links target lib out)
  get_property(known GLOBAL PROPERTY velkor_links_${lib}_${target} SET)
  if(known)
    get_property(result GLOBAL PROPERTY velkor_links_${lib}_${target})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set(result OFF)
  set_property(GLOBAL PROPERTY velkor_links_${lib}_${target} OFF)  # cycles end here
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(l ${libs} ${ilibs})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
    if(l MATCHES "^(Qt6|Qt|GTest)::${lib}$")
      set(result ON)
      break()
    endif()
    if(TARGET ${l} AND NOT l MATCHES "^(Qt|GTest)")
      velkor_links(${l} ${lib} sub)
      if(sub)
        set(result ON)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY velkor_links_${lib}_${target} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(velkor_precompile_headers)
  velkor_targets_in(${CMAKE_SOURCE_DIR} targets)

  add_library(velkor_pch_core STATIC ${VELKOR_PCH_DIR}/pch.cpp)
  target_link_libraries(velkor_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(velkor_pch_core PRIVATE ${VELKOR_PCH_DIR}/velkor_pch_core.h)
  add_library(velkor_pch_widgets STATIC ${VELKOR_PCH_DIR}/pch.cpp)
  target_link_libraries(velkor_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(velkor_pch_widgets PRIVATE ${VELKOR_PCH_DIR}/velkor_pch.h)
  add_library(velkor_pch_tests STATIC ${VELKOR_PCH_DIR}/pch.cpp)
  target_link_libraries(velkor_pch_tests PRIVATE Qt6::Widgets GTest::gtest)
  target_precompile_headers(velkor_pch_tests PRIVATE ${VELKOR_PCH_DIR}/velkor_test_pch.h)
  foreach(t velkor_pch_core velkor_pch_widgets velkor_pch_tests)
    set_target_properties(${t} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
    target_compile_options(${t} PRIVATE -Winvalid-pch)
  endforeach()
  # The tests' own code (every target that uses the tests' header: the test
  # executables and their kits) is compiled without optimisation, whatever
  # the build type: optimising it cost nearly half of a fresh build's time
  # spent on the tests and bought nothing they check. The program's
  # libraries they link keep the build type's flags, as shipped. The
  # header is compiled with the same level as its users, or it would not
  # be usable.
  target_compile_options(velkor_pch_tests PRIVATE -O0)

  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
    if(NOT sources)
      continue()
    endif()
    velkor_links(${t} Widgets widgets)
    velkor_links(${t} gtest gtest)
    if(widgets AND gtest)
      set(from velkor_pch_tests)
    elseif(widgets)
      set(from velkor_pch_widgets)
    else()
      set(from velkor_pch_core)
    endif()
    target_precompile_headers(${t} REUSE_FROM ${from})
    target_compile_options(${t} PRIVATE -Winvalid-pch)
    if(from STREQUAL "velkor_pch_tests")
      target_compile_options(${t} PRIVATE -O0)
    endif()
  endforeach()
endfunction()
