# Every dependency is a Debian package; scripts/test installs them.
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
if(NOT TARGET OpenGL::GLU)
  message(FATAL_ERROR "GLU not found (libglu1-mesa-dev)")
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(QV_OSMESA REQUIRED IMPORTED_TARGET osmesa)
pkg_check_modules(QV_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(QV_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(QV_UUID REQUIRED IMPORTED_TARGET uuid)
find_package(pugixml REQUIRED)

include(qvLoki)
if(NOT TARGET qv::loki)
  message(FATAL_ERROR "Loki not found (libloki-dev)")
endif()

find_path(QV_DEVIL_INCLUDE IL/il.h REQUIRED)
find_library(QV_IL_LIBRARY IL REQUIRED)
find_library(QV_ILU_LIBRARY ILU REQUIRED)
find_library(QV_ILUT_LIBRARY ILUT REQUIRED)
if(NOT TARGET qv::devil)
  add_library(qv::devil INTERFACE IMPORTED)
  set_target_properties(qv::devil PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${QV_DEVIL_INCLUDE}
    INTERFACE_LINK_LIBRARIES "${QV_ILUT_LIBRARY};${QV_ILU_LIBRARY};${QV_IL_LIBRARY}")
endif()
