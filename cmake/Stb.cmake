# kelvarin::stb: the stb headers, with stb_image and stb_image_write bound to one implementation.
# Where the system ships stb as a library (Debian's libstb), the program links that library, so
# its security updates reach the program; where stb is headers only (vcpkg, a cross build), the
# project compiles the two implementations once, in kelvarin_stb.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY NAMES stb)

# The library the program's stb_image calls bind to, empty when they stay inside the program.
set(KELVARIN_STB_SHARED_LIBRARY "")
if(STB_LIBRARY)
  set(KELVARIN_STB_SHARED_LIBRARY ${STB_LIBRARY})
  add_library(kelvarin_stb UNKNOWN IMPORTED GLOBAL)
  set_target_properties(kelvarin_stb PROPERTIES IMPORTED_LOCATION ${STB_LIBRARY})
else()
  add_library(kelvarin_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/stb/stb_implementation.c)
  set_target_properties(kelvarin_stb PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(kelvarin_stb PRIVATE ${STB_INCLUDE_DIR})
endif()
target_include_directories(kelvarin_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
add_library(kelvarin::stb ALIAS kelvarin_stb)
