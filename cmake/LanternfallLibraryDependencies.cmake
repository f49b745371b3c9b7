# The outside libraries of the four installable libraries (engine, foundation, audio, HTTP
# client), all found through pkg-config. Used by this build and by the installed package's
# config file, which finds them again on the consumer's machine.
# lanternfall_find_library_dependencies(<found-var>): <found-var> is false when one is missing.
macro(lanternfall_find_library_dependencies found)
  set(${found} TRUE)
  foreach(_lf_dep IN ITEMS
      "SDL2 sdl2" "EGL egl" "GLESV2 glesv2" "PNG libpng" "JPEG libjpeg" "TIFF libtiff-4"
      "WEBP libwebp" "ZLIB zlib" "PLIST libplist-2.0" "LIBXML2 libxml-2.0" "MINIZIP minizip"
      "FREETYPE freetype2" "FONTCONFIG fontconfig" "SODIUM libsodium" "CURL libcurl" "OPENAL openal" "SNDFILE sndfile"
      "MPG123 libmpg123")
    separate_arguments(_lf_dep)
    list(GET _lf_dep 0 _lf_prefix)
    list(GET _lf_dep 1 _lf_module)
    if(NOT TARGET PkgConfig::${_lf_prefix})
      pkg_check_modules(${_lf_prefix} QUIET IMPORTED_TARGET ${_lf_module})
      if(NOT ${_lf_prefix}_FOUND)
        message(STATUS "lanternfall: pkg-config module ${_lf_module} not found")
        set(${found} FALSE)
      endif()
    endif()
  endforeach()
  unset(_lf_dep)
  unset(_lf_prefix)
  unset(_lf_module)
endmacro()
