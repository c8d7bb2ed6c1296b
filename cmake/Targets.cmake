# The tree's own targets, for the functions that set properties on all of
# them once every directory has been read (cmake/Autogen.cmake,
# cmake/Pch.cmake).
include_guard(GLOBAL)

function(velkor_targets_in dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    velkor_targets_in(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
