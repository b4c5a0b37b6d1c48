# Fails when an include crosses the layers of cmake/Layers.cmake: a folder includes only itself and
# folders on lower lines, never a sibling or a folder above it; the engine includes only itself; only
# the app includes tools/ (the demo practice runs the relay stand-in).
#   cmake -DSOURCE_DIR=<root> -P cmake/CheckLayering.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayering: pass -DSOURCE_DIR=<source root>")
endif()
cmake_policy(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# Includes that still reach up while they are being turned round, as "<file> -> <include>". Nothing
# else may; an entry that no longer occurs is reported so that it is taken out.
set(_pending
  "shell/Gui.cpp -> gallery/GalIndex.h"
  "shell/Gui.cpp -> gallery/Gallery.h"
  "shell/Gui.cpp -> gallery/Home.h"
  "shell/Gui.cpp -> practice/PatSearch.h"
  "shell/Gui.cpp -> practice/Settings.h"
  "shell/Gui.cpp -> viewer/ChartPage.h")

# The level of every folder: its line in the list.
set(_folders "")
set(_level 0)
foreach(_line IN LISTS SARNEVO_LAYERS)
  string(REPLACE " " ";" _line_folders "${_line}")
  foreach(_f IN LISTS _line_folders)
    set(_level_${_f} ${_level})
    list(APPEND _folders ${_f})
  endforeach()
  math(EXPR _level "${_level} + 1")
endforeach()

set(_violations "")
set(_seen_pending "")
foreach(_folder IN LISTS _folders)
  file(GLOB_RECURSE _files ${SOURCE_DIR}/${_folder}/*.h ${SOURCE_DIR}/${_folder}/*.cpp)
  foreach(_file IN LISTS _files)
    file(RELATIVE_PATH _rel ${SOURCE_DIR} ${_file})
    file(STRINGS ${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" _inc "${_line}")
      if(NOT _inc MATCHES "/")
        # Beside the including file: inside its own folder. Only the engine must spell its root.
        if(_folder STREQUAL "engine")
          string(APPEND _violations "  ${_rel}: #include \"${_inc}\"\n")
        endif()
        continue()
      endif()
      string(REGEX REPLACE "/.*" "" _top "${_inc}")
      set(_bad FALSE)
      if(_folder STREQUAL "engine")
        # Nothing outside the engine resolves from engine code.
        if(NOT _top STREQUAL "engine")
          set(_bad TRUE)
        endif()
      elseif(_top STREQUAL _folder)
      elseif(DEFINED _level_${_top})
        if(NOT _level_${_top} LESS _level_${_folder})
          set(_bad TRUE)
        endif()
      elseif(_top MATCHES "^(tools|tests|bench|fuzz)$")
        if(NOT (_folder STREQUAL "app" AND _top STREQUAL "tools"))
          set(_bad TRUE)
        endif()
      endif()
      if(_bad)
        if("${_rel} -> ${_inc}" IN_LIST _pending)
          list(APPEND _seen_pending "${_rel} -> ${_inc}")
        else()
          string(APPEND _violations "  ${_rel}: #include \"${_inc}\"\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(_violations)
  set(_order "")
  foreach(_line IN LISTS SARNEVO_LAYERS)
    if(_line MATCHES " ")
      string(REPLACE " " ", " _line "{${_line}}")
    endif()
    list(APPEND _order "${_line}")
  endforeach()
  string(REPLACE ";" " -> " _order "${_order}")
  message(FATAL_ERROR "Includes that break the layering (a folder includes only folders before it in "
                      "${_order}; the engine only itself):\n${_violations}")
endif()
foreach(_p IN LISTS _pending)
  if(NOT _p IN_LIST _seen_pending AND EXISTS ${SOURCE_DIR}/cmake/Layers.cmake)
    message(STATUS "layering: \"${_p}\" no longer occurs; take it out of the list of includes being turned round")
  endif()
endforeach()
list(LENGTH _seen_pending _n_pending)
message(STATUS "layering: every include keeps to its layer (${_n_pending} still being turned round)")
