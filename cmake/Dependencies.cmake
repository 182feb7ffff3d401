# The libraries, found the way each platform installs them: CMake config packages first (vcpkg,
# Homebrew, a source build's prefix; Debian ships them for GLFW, glm and Assimp), Debian's
# pkg-config files where there is no config package (Dear ImGui), stb by its header.
find_package(OpenGL REQUIRED)
find_package(glfw3 3.3 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(assimp 5.2 CONFIG REQUIRED)

# kelvarin::imgui: Dear ImGui with its GLFW and OpenGL 3 backends, whose headers are included by
# their plain names (imgui_impl_glfw.h).
find_package(imgui CONFIG QUIET)
add_library(kelvarin_imgui INTERFACE)
if(imgui_FOUND)
  target_link_libraries(kelvarin_imgui INTERFACE imgui::imgui)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
  set(imgui_backends)
  foreach(dir IN LISTS IMGUI_INCLUDE_DIRS)
    list(APPEND imgui_backends ${dir}/backends)
  endforeach()
  target_include_directories(kelvarin_imgui SYSTEM INTERFACE ${IMGUI_INCLUDE_DIRS} ${imgui_backends})
  target_link_libraries(kelvarin_imgui INTERFACE PkgConfig::IMGUI)
endif()
add_library(kelvarin::imgui ALIAS kelvarin_imgui)

include(${CMAKE_CURRENT_LIST_DIR}/Stb.cmake)
