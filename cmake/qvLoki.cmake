# Loki ships neither a CMake package nor a pkg-config file: find its headers
# and its shared library (libloki.a is not position independent) and name them
# qv::loki. Used by the build and by the installed package, whose public
# headers hold singletons and factories in Loki's templates.
if(NOT TARGET qv::loki)
  find_path(QV_LOKI_INCLUDE loki/Singleton.h)
  find_library(QV_LOKI_LIBRARY NAMES libloki.so loki)
  if(QV_LOKI_INCLUDE AND QV_LOKI_LIBRARY)
    add_library(qv::loki INTERFACE IMPORTED)
    set_target_properties(qv::loki PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES ${QV_LOKI_INCLUDE}
      INTERFACE_LINK_LIBRARIES ${QV_LOKI_LIBRARY})
  endif()
endif()
