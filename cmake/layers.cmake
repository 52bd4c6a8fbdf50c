# The layers and the warnings, for every build of ours: the native one (the
# root CMakeLists.txt) and the WebAssembly ones (web/ and the digits probe,
# configured with emcmake). One static library per folder, tm<folder>, of
# every source in it but the programs' mains (main*.cpp). A layer links and
# includes only the layers after its DEPENDS and theirs, bottom first. These
# tm_layer lines are the layer graph: scripts/check-layers.sh reads them to
# check the includes.
#
# Which sources each build compiles is said here too:
#   NATIVE_ONLY name...  sources (without .cpp) of the Linux programs alone,
#                        left out of the browser's build: the terminal device
#                        and its parts, SDL, the window, the terminal picture;
#   browser_*.cpp        sources of the browser's build alone (its devices);
#   BROWSER_ONLY         a layer of the web page alone, whose programs
#                        web/CMakeLists.txt defines on it.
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

function(tm_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 layer "BROWSER_ONLY" "" "DEPENDS;NATIVE_ONLY")
  if(layer_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tm_layer(${folder}): unknown arguments ${layer_UNPARSED_ARGUMENTS}")
  endif()
  set(name tm${folder})
  list(TRANSFORM layer_DEPENDS PREPEND tm)
  if(layer_BROWSER_ONLY)
    # The web programs' own sources are theirs; the layer is what they reach.
    if(EMSCRIPTEN)
      add_library(${name} INTERFACE)
      target_include_directories(${name} INTERFACE ${TM_SOURCE_ROOT})
      target_link_libraries(${name} INTERFACE ${layer_DEPENDS})
    endif()
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${TM_SOURCE_ROOT}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main(_[a-z_]+)?\\.cpp$")
  foreach(native ${layer_NATIVE_ONLY})
    if(NOT EXISTS ${TM_SOURCE_ROOT}/${folder}/${native}.cpp)
      message(FATAL_ERROR "tm_layer(${folder}): NATIVE_ONLY names ${native}, which is no source of ${folder}/")
    endif()
  endforeach()
  if(EMSCRIPTEN)
    foreach(native ${layer_NATIVE_ONLY})
      list(REMOVE_ITEM sources ${TM_SOURCE_ROOT}/${folder}/${native}.cpp)
    endforeach()
  else()
    list(FILTER sources EXCLUDE REGEX "/browser_[^/]*\\.cpp$")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${TM_SOURCE_ROOT})
    target_link_libraries(${name} PUBLIC ${layer_DEPENDS})
    tm_warnings(${name})
  else()
    # A layer of headers alone.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${TM_SOURCE_ROOT})
    target_link_libraries(${name} INTERFACE ${layer_DEPENDS})
  endif()
endfunction()

tm_layer(base)                                # texts and the vocabulary of stops
tm_layer(numeric DEPENDS base)                # number display text, parsing, arithmetic
tm_layer(console DEPENDS base                 # screen, keys, terminal, tone, line entry, end
         NATIVE_ONLY terminal_device terminal_settings terminal_signals terminal_capabilities
                     terminal_fitness standard_error tone sdl_quiet)
tm_layer(tool DEPENDS console numeric)        # tm4's screens
tm_layer(display DEPENDS console numeric      # raysweep's screen, window, terminal picture
         NATIVE_ONLY window_presenter window_scaler window_keys whole_frame_renderer x_server_watch
                     raysweep_icon surface_choice terminal_picture graphics_terminal picture_area
                     picture_encoder cell_encoder sixel_encoder kitty_encoder)
tm_layer(web DEPENDS tool display BROWSER_ONLY) # both programs on the web page
