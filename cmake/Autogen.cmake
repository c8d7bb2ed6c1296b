# The moc only where it has work. qt_standard_project_setup() turns AUTOMOC
# on for every target, and most of the tree's targets have no class the moc
# reads. For each such target AUTOMOC still
# runs a scan step and compiles an empty mocs_compilation.cpp, which with
# the precompiled headers costs as much as a small source: a few seconds of
# a fresh build each, some fifty times over.
#
# A target keeps AUTOMOC when one of its sources, or the header beside a
# source (Name.h, Name_p.h, Name.hpp: where AUTOMOC looks for it), declares
# a class or namespace for the moc. A target that loses it wrongly fails to
# link (its meta-objects are missing), never silently.
# Called once, at the end of the top-level CMakeLists.

include(Targets)

function(_velkor_file_needs_moc file out)
  set(result OFF)
  if(EXISTS ${file})
    file(STRINGS ${file} hits REGEX "Q_(OBJECT|GADGET|GADGET_EXPORT|NAMESPACE|NAMESPACE_EXPORT|PLUGIN_METADATA)([^A-Za-z0-9_]|$)")
    if(hits)
      set(result ON)
    endif()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(velkor_trim_autogen)
  velkor_targets_in(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(automoc ${t} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    get_target_property(source_dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    set(needs OFF)
    foreach(s ${sources})
      if(s MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${s})
        set(s ${source_dir}/${s})
      endif()
      get_filename_component(dir ${s} DIRECTORY)
      get_filename_component(base ${s} NAME_WE)
      foreach(f ${s} ${dir}/${base}.h ${dir}/${base}_p.h ${dir}/${base}.hpp)
        _velkor_file_needs_moc(${f} hit)
        if(hit)
          set(needs ON)
          break()
        endif()
      endforeach()
      if(needs)
        break()
      endif()
    endforeach()
    if(NOT needs)
      set_target_properties(${t} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()
