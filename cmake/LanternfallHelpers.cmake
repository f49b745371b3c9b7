# Build helpers shared by every subsystem.

function(lanternfall_setup_toolchain)
  set(CMAKE_CXX_STANDARD 17 PARENT_SCOPE)
  set(CMAKE_CXX_STANDARD_REQUIRED ON PARENT_SCOPE)
  set(CMAKE_CXX_EXTENSIONS OFF PARENT_SCOPE)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON PARENT_SCOPE)
  find_program(CCACHE_PROGRAM ccache)
  if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM} PARENT_SCOPE)
    # The test programs' sources take in a precompiled header (tests/CMakeLists.txt), which
    # ccache caches only when told that the header's macros and time stamps may be trusted.
    find_program(ENV_PROGRAM env REQUIRED)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ENV_PROGRAM} CCACHE_SLOPPINESS=pch_defines,time_macros
        ${CCACHE_PROGRAM} PARENT_SCOPE)
  endif()
  # LLVM's linker where there is one: the sanitized test programs, with their debug
  # information, link two to three times faster than with the system's default linker.
  if(PROJECT_IS_TOP_LEVEL)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld LANTERNFALL_HAVE_LLD)
    if(LANTERNFALL_HAVE_LLD)
      add_link_options(-fuse-ld=lld)
    endif()
  endif()
  # The flags are kept here and put on each of this project's targets at the end
  # (lanternfall_apply_build_flags), never on the whole directory tree of a parent project.
  string(TOLOWER "${LANTERNFALL_SANITIZE}" sanitize)
  if(sanitize STREQUAL "address" OR sanitize MATCHES "^(on|yes|true|1)$")
    set(compile -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    set(link -fsanitize=address,undefined)
  elseif(sanitize STREQUAL "thread")
    set(compile -fsanitize=thread -fno-omit-frame-pointer)
    set(link -fsanitize=thread)
  elseif(sanitize STREQUAL "" OR sanitize MATCHES "^(off|no|false|0)$")
    set(compile "")
    set(link "")
  else()
    message(FATAL_ERROR "LANTERNFALL_SANITIZE takes OFF, ON, address or thread, not '${LANTERNFALL_SANITIZE}'")
  endif()
  if(LANTERNFALL_COVERAGE)
    list(APPEND compile --coverage)
    list(APPEND link --coverage)
  endif()
  set_property(GLOBAL PROPERTY LANTERNFALL_COMPILE_FLAGS "${compile}")
  set_property(GLOBAL PROPERTY LANTERNFALL_LINK_FLAGS "${link}")
endfunction()

# lanternfall_apply_build_flags(<dir>): puts the sanitizer and coverage flags on every target
# built below <dir>, privately (first, where the whole-tree options used to be). A static library also hands the link flags to whatever links
# it, so a parent project's program links the sanitizer runtime our objects call.
function(lanternfall_apply_build_flags dir)
  get_property(compile GLOBAL PROPERTY LANTERNFALL_COMPILE_FLAGS)
  get_property(link GLOBAL PROPERTY LANTERNFALL_LINK_FLAGS)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      target_compile_options(${target} BEFORE PRIVATE ${compile})
      target_link_options(${target} INTERFACE ${link})
      # Another project's add_subdirectory builds only the libraries it links.
      if(NOT PROJECT_IS_TOP_LEVEL AND NOT LANTERNFALL_INSTALL)
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
      endif()
    elseif(type STREQUAL "OBJECT_LIBRARY")
      target_compile_options(${target} BEFORE PRIVATE ${compile})
    elseif(type MATCHES "^(EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY)$")
      target_compile_options(${target} BEFORE PRIVATE ${compile})
      target_link_options(${target} PRIVATE ${link})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    lanternfall_apply_build_flags(${subdir})
  endforeach()
endfunction()

# Warnings for our own targets only; third-party headers are included as system headers.
# LANTERNFALL_WERROR turns them into errors so a new warning fails the build.
function(lanternfall_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wformat-nonliteral
                                           $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
  if(LANTERNFALL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# lanternfall_namespaced_root(<out-var> <namespace> <source-dir>)
# Makes an include root holding only <namespace>, a link to <source-dir>, so a library's
# headers are included as "<namespace>/..." and nothing else of the tree becomes visible.
function(lanternfall_namespaced_root out namespace source_dir)
  set(root ${PROJECT_BINARY_DIR}/include/${namespace})
  file(MAKE_DIRECTORY ${root})
  if(NOT IS_SYMLINK ${root}/${namespace})
    file(CREATE_LINK ${source_dir} ${root}/${namespace} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# lanternfall_add_library(NAME name ALIAS ns::alias DIR dir [INCLUDE dir] [EXCLUDE regex...])
# One static library made of every .cpp below DIR; its public include root is INCLUDE
# (defaults to DIR) in the build tree and the install's include folder once installed.
function(lanternfall_add_library)
  cmake_parse_arguments(ARG "" "NAME;ALIAS;DIR" "INCLUDE;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT ARG_INCLUDE)
    set(ARG_INCLUDE ${ARG_DIR})
  endif()
  if(sources)
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC
      $<BUILD_INTERFACE:${ARG_INCLUDE}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_compile_features(${ARG_NAME} PUBLIC cxx_std_17)
    lanternfall_warnings(${ARG_NAME})
  else()
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE
      $<BUILD_INTERFACE:${ARG_INCLUDE}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
    target_compile_features(${ARG_NAME} INTERFACE cxx_std_17)
  endif()
  add_library(${ARG_ALIAS} ALIAS ${ARG_NAME})
  string(REGEX REPLACE "^.*::" "" export_name "${ARG_ALIAS}")
  set_target_properties(${ARG_NAME} PROPERTIES EXPORT_NAME ${export_name})
endfunction()

# Links a library target to dependencies whether it is static or interface.
function(lanternfall_link target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

# lanternfall_install_library(<target> <namespace> <source-dir> [HEADERS relative-glob...])
# Installs a library into the exported package and its headers under include/<namespace>/,
# so an installed consumer includes them as "<namespace>/..." just as in the build tree.
# HEADERS limits the headers to those globs (relative to <source-dir>); default every .h.
function(lanternfall_install_library target namespace source_dir)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  if(NOT LANTERNFALL_INSTALL)
    return()
  endif()
  install(TARGETS ${target} EXPORT lanternfallTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  if(NOT ARG_HEADERS)
    set(ARG_HEADERS "*.h")
  endif()
  set(patterns "")
  foreach(glob IN LISTS ARG_HEADERS)
    list(APPEND patterns ${source_dir}/${glob})
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${source_dir} ${patterns})
  foreach(header IN LISTS headers)
    get_filename_component(sub ${header} DIRECTORY)
    install(FILES ${source_dir}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${namespace}/${sub})
  endforeach()
endfunction()

# The exported package: lanternfallTargets.cmake with the lanternfall:: libraries, a config
# file that finds their outside libraries again, and a version file.
function(lanternfall_install_package)
  include(CMakePackageConfigHelpers)
  set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/lanternfall)
  install(EXPORT lanternfallTargets NAMESPACE lanternfall:: DESTINATION ${config_dir})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/lanternfallConfig.cmake.in
    ${PROJECT_BINARY_DIR}/lanternfallConfig.cmake INSTALL_DESTINATION ${config_dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/lanternfallConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES
    ${PROJECT_BINARY_DIR}/lanternfallConfig.cmake
    ${PROJECT_BINARY_DIR}/lanternfallConfigVersion.cmake
    ${PROJECT_SOURCE_DIR}/cmake/LanternfallLibraryDependencies.cmake
    DESTINATION ${config_dir})
endfunction()
