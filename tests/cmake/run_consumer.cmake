# One step of the package tests, run with cmake -P (see CMakeLists.txt for the variables).
#   install       installs the build tree into WORK/prefix
#   installed     configures, builds and runs the consumer against that prefix
#   headers       compiles every installed header alone against that prefix
#   program       runs the installed program and the build tree's one: the same frames
#   subdirectory  a consumer taking this source tree in with add_subdirectory builds only
#                 the engine it links, and runs
cmake_minimum_required(VERSION 3.25)

set(prefix ${WORK}/prefix)

function(run)
  cmake_parse_arguments(ARG "" "OUTPUT;WORKING_DIRECTORY" "COMMAND" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${WORK})
  endif()
  execute_process(COMMAND ${ARG_COMMAND} WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " shown "${ARG_COMMAND}")
    message(FATAL_ERROR "failed (${result}): ${shown}\n${out}")
  endif()
  if(ARG_OUTPUT)
    set(${ARG_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

# Configures and builds a consumer project in WORK/<name> the way this tree was built (a step
# may give another build type after it).
function(build_consumer name source)
  set(build ${WORK}/${name})
  file(REMOVE_RECURSE ${build})
  run(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}
    ${ARGN})
  run(COMMAND ${CMAKE_COMMAND} --build ${build} -j 4)
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${prefix})
  run(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
  # Each library's headers under its one name, the foundation's without the game's kits.
  foreach(file
      include/engine/engine.h include/engine/platform/linux/CCFileUtilsLinux.h
      include/audio/SimpleAudioEngine.h include/network/HttpClient.h include/RZKit/RZKit.h
      include/RZKit/RZJson/RZJSON.h include/RZKit/RZSupport/RZSettings.h
      bin/lanternfall share/lanternfall/Info.plist share/lanternfall/Settings.plist
      share/lanternfall/Sound/jump.wav)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
  foreach(file include/RZKit/RZShareKit include/RZKit/RZSupport/RZAdController.h include/CocoClasses)
    if(EXISTS ${prefix}/${file})
      message(FATAL_ERROR "installed though not part of the libraries: ${file}")
    endif()
  endforeach()
  file(GLOB_RECURSE configs ${prefix}/*/lanternfallConfig.cmake ${prefix}/*/lanternfallConfigVersion.cmake)
  list(LENGTH configs count)
  if(NOT count EQUAL 2)
    message(FATAL_ERROR "package files installed: ${configs}")
  endif()

elseif(STEP STREQUAL "installed")
  build_consumer(installed ${SOURCE_DIR}/tests/cmake/installed -DCMAKE_PREFIX_PATH=${prefix})
  run(COMMAND ${WORK}/installed/consumer OUTPUT out)
  if(NOT out MATCHES "consumer: lamp lit, url http://127.0.0.1/")
    message(FATAL_ERROR "consumer printed: ${out}")
  endif()

elseif(STEP STREQUAL "headers")
  # Whether a header compiles alone does not hang on optimisation or debug information, which
  # only cost compile time: no build type here.
  build_consumer(headers ${SOURCE_DIR}/tests/cmake/headers -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_BUILD_TYPE=)

elseif(STEP STREQUAL "program")
  # The installed program finds its resources under share/lanternfall: it tells its version
  # from Info.plist and draws the same frame as the build tree's program.
  set(args --headless --fixed-dt --seed 7 --frames 40)
  foreach(where installed built)
    if(where STREQUAL "installed")
      set(exe ${prefix}/bin/lanternfall)
    else()
      set(exe ${PROGRAM})
    endif()
    file(REMOVE_RECURSE ${WORK}/program-${where})
    run(COMMAND ${exe} --version OUTPUT version_${where})
    run(COMMAND ${exe} ${args} --data-dir ${WORK}/program-${where}
      --screenshot-at 39:${WORK}/program-${where}/frame.png)
    file(SHA256 ${WORK}/program-${where}/frame.png frame_${where})
  endforeach()
  if(NOT version_installed STREQUAL version_built OR NOT version_built MATCHES "[0-9]")
    message(FATAL_ERROR "versions: installed '${version_installed}', built '${version_built}'")
  endif()
  if(NOT frame_installed STREQUAL frame_built)
    message(FATAL_ERROR "the installed program drew another frame than the built one")
  endif()

elseif(STEP STREQUAL "subdirectory")
  # With this tree's sanitizers (their runtime must reach the consumer's link through the
  # engine) but no build type: optimisation and debug information would only cost time.
  build_consumer(subdirectory ${SOURCE_DIR}/tests/cmake/subdirectory
    -DLANTERNFALL_SOURCE_DIR=${SOURCE_DIR} -DLANTERNFALL_SANITIZE=${SANITIZE} -DCMAKE_BUILD_TYPE=)
  run(COMMAND ${WORK}/subdirectory/consumer OUTPUT out)
  if(NOT out MATCHES "consumer: inside 1")
    message(FATAL_ERROR "consumer printed: ${out}")
  endif()
  # Only what the consumer links was built; what only the game and the tests need was not
  # even looked for.
  file(GLOB_RECURSE archives RELATIVE ${WORK}/subdirectory ${WORK}/subdirectory/*.a)
  if(NOT archives MATCHES "liblanternfall_engine.a" OR archives MATCHES "audio|network|rzkit")
    message(FATAL_ERROR "libraries built: ${archives}")
  endif()
  file(READ ${WORK}/subdirectory/CMakeCache.txt cache)
  if(cache MATCHES "pkgcfg_lib_(HTTPLIB|OPENSSL|PIXMAN)|GTest_DIR|benchmark_DIR")
    message(FATAL_ERROR "a dependency of the tests or the game was looked for")
  endif()

else()
  message(FATAL_ERROR "unknown step '${STEP}'")
endif()
