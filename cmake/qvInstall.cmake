include(CMakePackageConfigHelpers)

# One library: the kit objects are linked into it.
install(TARGETS qvscenegraph EXPORT qvSceneGraphTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The scene converter, a program of the package.
install(TARGETS qvconvert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The public headers (the private ones live under source/), the generated
# umbrella header and the kit headers the public ones include.
install(DIRECTORY include/ DESTINATION ${QV_INCLUDE_INSTALL_DIR} FILES_MATCHING PATTERN "*.h")
install(FILES ${QV_UMBRELLA_HEADER} DESTINATION ${QV_INCLUDE_INSTALL_DIR})
foreach(_dir ${QV_KIT_INCLUDE_DIRS})
  install(DIRECTORY ${_dir}/ DESTINATION ${QV_INCLUDE_INSTALL_DIR} FILES_MATCHING PATTERN "*.h")
endforeach()

install(EXPORT qvSceneGraphTargets NAMESPACE qvSceneGraph::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qvSceneGraph)
configure_package_config_file(cmake/qvSceneGraphConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/qvSceneGraphConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qvSceneGraph)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qvSceneGraphConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qvSceneGraphConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/qvSceneGraphConfigVersion.cmake
  cmake/qvLoki.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qvSceneGraph)

# The pkg-config file finds the prefix from its own place, so that it names
# whatever prefix `cmake --install --prefix` was given and survives a move of
# the whole tree. Directories given as absolute paths stay as given.
set(QV_PC_PREFIX "\${pcfiledir}")
string(REGEX MATCHALL "[^/]+" _parts "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
foreach(_part ${_parts})
  string(APPEND QV_PC_PREFIX "/..")
endforeach()
foreach(_dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_dir}}")
    set(QV_PC_${_dir} "${CMAKE_INSTALL_${_dir}}")
  else()
    set(QV_PC_${_dir} "\${prefix}/${CMAKE_INSTALL_${_dir}}")
  endif()
endforeach()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(QV_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
endif()
configure_file(cmake/qvscenegraph.pc.in ${CMAKE_CURRENT_BINARY_DIR}/qvscenegraph.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qvscenegraph.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
