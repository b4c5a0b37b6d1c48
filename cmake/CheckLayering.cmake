# Fails when an include crosses the layers: engine code includes only engine/ (and system headers);
# scene/ includes only the engine and itself (the 3D viewer hands it the camera's operations);
# practice/ does not include gallery/; fhir/ reads only the findings reader and catalogue (scene/) and
# the engine.
#   cmake -DSOURCE_DIR=<root> -P cmake/CheckLayering.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayering: pass -DSOURCE_DIR=<source root>")
endif()

# folder = regex of the includes it must not use ("engine" is the exception: only engine/ is allowed).
set(_rules
  "engine=engine"
  "scene=^(practice|gallery|viewer|shell|app|fhir|tools)/"
  "practice=^gallery/"
  "fhir=^(practice|gallery|shell|viewer|app)/")

set(_violations "")
foreach(_rule IN LISTS _rules)
  string(REGEX REPLACE "=.*" "" _folder "${_rule}")
  string(REGEX REPLACE "^[^=]*=" "" _forbidden "${_rule}")
  file(GLOB_RECURSE _files ${SOURCE_DIR}/${_folder}/*.h ${SOURCE_DIR}/${_folder}/*.cpp)
  foreach(_file IN LISTS _files)
    file(STRINGS ${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" _inc "${_line}")
      set(_bad FALSE)
      if(_folder STREQUAL "engine")
        # CMake regexes have no negative look-ahead: an engine include is fine only under engine/.
        if(NOT _inc MATCHES "^engine/")
          set(_bad TRUE)
        endif()
      elseif(_inc MATCHES "${_forbidden}")
        set(_bad TRUE)
      endif()
      if(_bad)
        file(RELATIVE_PATH _rel ${SOURCE_DIR} ${_file})
        string(APPEND _violations "  ${_rel}: #include \"${_inc}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_violations)
  message(FATAL_ERROR "Includes that break the layering (engine -> engine only; scene -> engine only; practice -/-> gallery):\n${_violations}")
endif()
message(STATUS "layering: every include keeps to its layer")
