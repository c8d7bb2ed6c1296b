# The linker: lld when the compiler can use it, else gold, else the
# system's default. Every test executable links the program's static
# libraries (instrumented, in the sanitizer build), and the default linker
# spends most of a build's last minutes on them; lld links the same
# executables many times faster. -DVELKOR_LINKER=default keeps the system's.
set(VELKOR_LINKER auto CACHE STRING "Linker: auto, lld, gold or default")
set_property(CACHE VELKOR_LINKER PROPERTY STRINGS auto lld gold default)

include(CheckCXXSourceCompiles)
function(_velkor_linker_works name out)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=${name})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("int main() { return 0; }" ${out})
  set(${out} ${${out}} PARENT_SCOPE)
endfunction()

set(_velkor_linker "")
if(VELKOR_LINKER STREQUAL "auto")
  foreach(name lld gold)
    _velkor_linker_works(${name} VELKOR_LINKER_${name}_WORKS)
    if(VELKOR_LINKER_${name}_WORKS)
      set(_velkor_linker ${name})
      break()
    endif()
  endforeach()
elseif(NOT VELKOR_LINKER STREQUAL "default")
  set(_velkor_linker ${VELKOR_LINKER})
endif()
if(_velkor_linker)
  message(STATUS "Linker: ${_velkor_linker}")
  add_link_options(-fuse-ld=${_velkor_linker})
endif()
