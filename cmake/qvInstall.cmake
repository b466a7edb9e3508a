include(CMakePackageConfigHelpers)

install(TARGETS qvscenegraph qvbasekit qvglkit qvmarkup qvuuid EXPORT qvSceneGraphTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${QV_INCLUDE_INSTALL_DIR})
install(DIRECTORY include/ DESTINATION ${QV_INCLUDE_INSTALL_DIR} FILES_MATCHING PATTERN "*.h")
foreach(_kit basekit glkit markup uuid)
  install(DIRECTORY kit/${_kit}/include/ DESTINATION ${QV_INCLUDE_INSTALL_DIR} FILES_MATCHING PATTERN "*.h")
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
  cmake/qvDependencies.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/qvSceneGraph)

configure_file(cmake/qvscenegraph.pc.in ${CMAKE_CURRENT_BINARY_DIR}/qvscenegraph.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qvscenegraph.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
