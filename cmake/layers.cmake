# The layers and the warnings, for every build of ours: the native one (the
# root CMakeLists.txt) and the WebAssembly ones (web/ and the digits probe,
# configured with emcmake). One static library per folder, tm<folder>, of
# every source in it but the programs' mains. A layer links and includes only
# the layers after its DEPENDS and theirs, bottom first. These tm_layer lines
# are the layer graph: scripts/check-layers.sh reads them to check the
# includes.
#
# The core (a layer with neither keyword below) is compiled by every build
# and knows no device. Each device is a layer of its own above it:
#   NATIVE          a layer of the Linux programs alone (the terminal, SDL,
#                   the terminal picture, the window, the programs' mains),
#                   left out of the browser's build;
#   BROWSER         a layer of the web page alone (the browser device and
#                   the pages), left out of the native build;
#   MAINS name...   sources (without .cpp) of the layer that are programs'
#                   mains: not in its library; the build that defines the
#                   programs compiles them.
get_filename_component(TM_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# Every build's language: C++20 without the compiler's extensions. The
# programs' stops are C++ exceptions, which WebAssembly leaves off unless
# asked, in the compile and the link alike.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(EMSCRIPTEN)
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
endif()

# Every target of ours compiles with the same warnings, as errors unless the
# build says TM_WERROR=OFF (the WebAssembly builds have no such option).
set(TM_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
# GCC 12 at -O3 reports overlapping copies inside libstdc++'s own string code
# (a known false positive of its -Wrestrict), which would fail a Release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TM_WARNINGS -Wno-restrict)
endif()
if(TM_WERROR OR NOT DEFINED TM_WERROR)
  list(APPEND TM_WARNINGS -Werror)
endif()
function(tm_warnings target)
  target_compile_options(${target} PRIVATE ${TM_WARNINGS})
endfunction()

# What is shipped (the layers and the programs) names its sources by their
# place in the clone, not by the folder the clone sits in (the error
# addresses take the file's own name): it is the same bytes built in any
# folder, and names no builder's folder.
function(tm_prefix_map target)
  target_compile_options(${target} PRIVATE -ffile-prefix-map=${TM_SOURCE_ROOT}/=)
endfunction()

function(tm_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 layer "NATIVE;BROWSER" "" "DEPENDS;MAINS")
  if(layer_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tm_layer(${folder}): unknown arguments ${layer_UNPARSED_ARGUMENTS}")
  endif()
  if((layer_NATIVE AND EMSCRIPTEN) OR (layer_BROWSER AND NOT EMSCRIPTEN))
    return()
  endif()
  set(name tm${folder})
  list(TRANSFORM layer_DEPENDS PREPEND tm)
  file(GLOB sources CONFIGURE_DEPENDS ${TM_SOURCE_ROOT}/${folder}/*.cpp)
  foreach(main ${layer_MAINS})
    if(NOT EXISTS ${TM_SOURCE_ROOT}/${folder}/${main}.cpp)
      message(FATAL_ERROR "tm_layer(${folder}): MAINS names ${main}, which is no source of ${folder}/")
    endif()
    list(REMOVE_ITEM sources ${TM_SOURCE_ROOT}/${folder}/${main}.cpp)
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${TM_SOURCE_ROOT})
    target_link_libraries(${name} PUBLIC ${layer_DEPENDS})
    tm_warnings(${name})
    tm_prefix_map(${name})
  else()
    # A layer of headers alone.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${TM_SOURCE_ROOT})
    target_link_libraries(${name} INTERFACE ${layer_DEPENDS})
  endif()
endfunction()

# The core: no device's header.
tm_layer(base)                                  # texts and the vocabulary of stops
tm_layer(numeric DEPENDS base)                  # number display text, parsing, arithmetic
tm_layer(console DEPENDS base)                  # screen model, keys, line entry, program end
tm_layer(tool DEPENDS console numeric)          # tm4's screens
tm_layer(graphics DEPENDS console numeric)      # raysweep's screen, wipes, pace and icon
# The terminal's language, spoken by the Linux terminal and by the page's
# terminal widget alike: escape sequences out, keys and answers in.
tm_layer(vt DEPENDS console)
# The devices.
tm_layer(sdl NATIVE DEPENDS console)            # SDL loaded and kept quiet; the tone
tm_layer(terminal NATIVE DEPENDS vt sdl)        # the Linux terminal
tm_layer(picture NATIVE DEPENDS terminal graphics) # raysweep's picture in the terminal
tm_layer(window NATIVE DEPENDS sdl graphics)    # raysweep's desktop window
tm_layer(web BROWSER DEPENDS tool graphics vt   # the browser device and both pages
         MAINS tm4_page raysweep_page)
# The Linux programs' mains, which pick their devices.
tm_layer(programs NATIVE DEPENDS tool terminal picture window
         MAINS tm4 raysweep raysweep_plain raysweep_counting)
