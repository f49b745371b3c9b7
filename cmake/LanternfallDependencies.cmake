# Every outside library comes from Debian packages installed by scripts/setup.
include(LanternfallLibraryDependencies)
lanternfall_find_library_dependencies(lanternfall_dependencies_found)
if(NOT lanternfall_dependencies_found)
  message(FATAL_ERROR "lanternfall: a library the engine, audio or HTTP client needs is missing (scripts/setup installs them)")
endif()
if(LANTERNFALL_BUILD_GAME)
  # Scaled drawing of the platform's images (share screenshots).
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
endif()
if(LANTERNFALL_BUILD_TESTS)
  # Tests only: loopback HTTP(S) servers and a test certificate authority.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET openssl)
endif()
