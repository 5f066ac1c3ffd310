# moc reads every header that a class's header includes, down to the C++ library's: about two
# thirds of its time went to the compiler's own include folders, and what it writes is the same,
# byte for byte, without them. Qt's folders stay: what Qt's headers declare (metatypes,
# Q_MOC_INCLUDE) changes what moc writes. Each target's moc is a wrapper that leaves the
# compiler's folders out. Call after every target is added.
function(nolvea_targets_under dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    nolvea_targets_under("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(nolvea_moc_without_compiler_headers)
  get_target_property(moc Qt6::moc LOCATION)
  set(skipped)
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    list(APPEND skipped "\"-I${dir}\"")
  endforeach()
  if(NOT moc OR NOT skipped)
    return()
  endif()
  list(JOIN skipped "|" skipped)
  set(wrapper "${CMAKE_BINARY_DIR}/moc-without-compiler-headers")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/moc-without-compiler-headers.in" "${wrapper}"
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                 GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  nolvea_targets_under("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
    endif()
  endforeach()
endfunction()
