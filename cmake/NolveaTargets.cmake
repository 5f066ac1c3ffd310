# Compiles the target against nolvea_base's precompiled header instead of a copy of its own.
function(nolvea_share_pch target)
  target_precompile_headers(${target} REUSE_FROM nolvea_base)
endfunction()

# Unity batches: a source that includes the C headers of X11, GLib or the speech engines
# compiles alone, as their macros (None, Bool, Status, signals) break the Qt headers that a
# later file of its batch reads; so do the sources named after the target, whose file-local
# names clash with another file's.
function(nolvea_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  set(alone)
  foreach(f IN LISTS sources)
    if(NOT f MATCHES "\\.cpp$" OR NOT IS_ABSOLUTE "${f}")
      continue()
    endif()
    file(STRINGS "${f}" host REGEX
      "^#include [<\"](X11/|atspi|glib|gio/|libecal/|libebook/|libedataserver/|pocketsphinx|sphinxbase|whisper\\.h|app/X11Windows\\.h|app/AccessibleTree\\.h)")
    if(host)
      list(APPEND alone "${f}")
    endif()
    foreach(name IN LISTS ARGN)
      if(f MATCHES "/${name}$")
        list(APPEND alone "${f}")
      endif()
    endforeach()
  endforeach()
  if(alone)
    set_source_files_properties(${alone} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# One batch per folder, for a target whose folders reuse each other's file-local names.
function(nolvea_unity_by_folder target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  get_target_property(sources ${target} SOURCES)
  foreach(f IN LISTS sources)
    if(f MATCHES "\\.cpp$" AND f MATCHES "^${CMAKE_SOURCE_DIR}/src/")
      get_filename_component(dir "${f}" DIRECTORY)
      file(RELATIVE_PATH group "${CMAKE_SOURCE_DIR}/src" "${dir}")
      string(REPLACE "/" "_" group "${group}")
      set_source_files_properties("${f}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${group}")
    endif()
  endforeach()
endfunction()

# Lets the target see only the given folders of src/ (and the headers the build writes): its
# include path is a folder of links to them, in place of src/ itself, so that an include of any
# other folder fails to compile. Folders are whole: `platform` brings `platform/linux` with it.
# The target passes none of this on; what links it sees what its own include path shows.
function(nolvea_tier_view target)
  set(view ${CMAKE_BINARY_DIR}/src/tiers/${target})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent "${view}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${view} ${CMAKE_BINARY_DIR}/src/generated)
endfunction()
