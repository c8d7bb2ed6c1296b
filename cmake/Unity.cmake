# Unity builds: the sources of each target are compiled in batches, each
# batch one translation unit, so that the headers a target's sources share
# (the program's own, Qt's beyond the precompiled ones, GoogleTest's macros)
# are parsed and instantiated once per batch instead of once per source.
# Included before the first target is defined (CMAKE_UNITY_BUILD is read
# when a target is made).
#
# A batch joins its sources' anonymous namespaces and static functions: two
# sources of one target that define the same helper there clash. Such a
# source is compiled on its own: list it below (path from the top of the
# tree), and it leaves the batches. Each test source keeps its own names in
# a namespace named for its file (tests/CMakeLists.txt), as most define
# helpers of the same names (fixture paths, screens, cases). Off by default, where a change
# recompiles only its own source; both builds of ./run.sh and ./test.sh
# turn it on (scripts/deps.sh), so a new clash shows there; ./test.sh also
# checks that each source compiles without its batch (scripts/check-alone.py).
option(VELKOR_UNITY "Compile each target's sources in batches (unity build)" OFF)
set(VELKOR_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

set(VELKOR_UNITY_SKIP
  src/db/DataControl.cpp          # normalPath, as in Database.cpp
  src/interface/frmInterface.cpp  # key(), as in the other interface windows
  src/practice/timed/frmCrono.cpp # px(), as in frmCronoR.cpp
  src/practice/screens/frmEntrenaGen.cpp  # px(), as in frmEntrena.cpp
  src/corrections/frmPilotsEquips.cpp     # px(), as in frmPilots.cpp
  src/corrections/ManualEntry.cpp         # wholeNumber(), as in LapCorrection.cpp
  src/workspace/config/PracticePanel.cpp  # kKeyDelete, sourceOf(), as in HeatPlanPanel.cpp
)

if(VELKOR_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VELKOR_UNITY_BATCH_SIZE})
endif()

# Called once every directory has been read: the sources listed above are
# compiled alone, in whichever directory their target is defined.
function(velkor_unity_exclusions)
  if(NOT VELKOR_UNITY)
    return()
  endif()
  foreach(src ${VELKOR_UNITY_SKIP})
    get_filename_component(dir ${CMAKE_SOURCE_DIR}/${src} DIRECTORY)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${src} DIRECTORY ${dir}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
