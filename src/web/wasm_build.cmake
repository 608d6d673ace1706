# What the WebAssembly build takes from outside the project's own sources:
# the generated sources of the native build that drives it (the BIOS font
# and the built-in block: the asset tools run on the host), AdPlug's OPL2
# emulators compiled from Debian's source package (there is no wasm
# libadplug), and xxHash as a header-only library.

enable_language(C)  # two of the emulators are C

# The emulated machine ends the program it runs by throwing (the exit
# unwinds the player's stack); emscripten leaves exceptions out unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(TEXTSHOW_NATIVE_GENERATED_DIR "" CACHE PATH "The generated sources of the native build")
set(TEXTSHOW_ADPLUG_SOURCE_DIR ${CMAKE_BINARY_DIR}/adplug CACHE PATH "AdPlug's unpacked source")
set(TEXTSHOW_WEB_OUTPUT_DIR ${CMAKE_BINARY_DIR}/web CACHE PATH "Where the page's script and wasm go")
set(TEXTSHOW_NODE_OUTPUT_DIR ${CMAKE_BINARY_DIR}/node CACHE PATH "Where the headless player for node goes")

foreach(generated default_font_8x16.cpp presentation_block.cpp)
  if(NOT EXISTS ${TEXTSHOW_NATIVE_GENERATED_DIR}/${generated})
    message(FATAL_ERROR "The WebAssembly build needs ${generated} from a native build: "
      "configure it from one (TEXTSHOW_NATIVE_GENERATED_DIR).")
  endif()
endforeach()
add_library(textshow_default_font STATIC ${TEXTSHOW_NATIVE_GENERATED_DIR}/default_font_8x16.cpp)
target_include_directories(textshow_default_font PUBLIC ${PROJECT_SOURCE_DIR}/src)
add_library(textshow_block STATIC ${TEXTSHOW_NATIVE_GENERATED_DIR}/presentation_block.cpp)
target_include_directories(textshow_block PUBLIC ${PROJECT_SOURCE_DIR}/src)

execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-adplug-source ${TEXTSHOW_ADPLUG_SOURCE_DIR}
  RESULT_VARIABLE fetch_result)
if(NOT fetch_result EQUAL 0)
  message(FATAL_ERROR "Could not fetch AdPlug's source (scripts/fetch-adplug-source).")
endif()
# The headers as <adplug/...>, as the system's libadplug-dev installs them.
set(staged_include_dir ${CMAKE_BINARY_DIR}/include)
file(GLOB adplug_headers ${TEXTSHOW_ADPLUG_SOURCE_DIR}/src/*.h)
file(COPY ${adplug_headers} DESTINATION ${staged_include_dir}/adplug)
include(${CMAKE_CURRENT_LIST_DIR}/nuked_direct_calls.cmake)
add_library(textshow_adplug_opl STATIC
  ${TEXTSHOW_ADPLUG_SOURCE_DIR}/src/fmopl.c
  ${TEXTSHOW_ADPLUG_SOURCE_DIR}/src/nemuopl.cpp
  ${NUKED_DIRECT_SOURCE}
  ${TEXTSHOW_ADPLUG_SOURCE_DIR}/src/temuopl.cpp
  ${TEXTSHOW_ADPLUG_SOURCE_DIR}/src/woodyopl.cpp
)
target_include_directories(textshow_adplug_opl SYSTEM PUBLIC ${staged_include_dir})
target_include_directories(textshow_adplug_opl PRIVATE ${TEXTSHOW_ADPLUG_SOURCE_DIR}/src)
# AdPlug's own code, compiled as it is but for Nuked's direct calls: its
# warnings are not ours to mend.
target_compile_options(textshow_adplug_opl PRIVATE -w)
# Nuked's per-sample loop calls, for each of its 36 slots, the waveform and
# envelope steps that the switches above made direct. Clang's usual inlining
# budget leaves those calls in (the waveform step alone was two fifths of the
# time under node); a larger one inlines them into the loop: a third
# faster under node, the same samples, 15 KB more code. 2000 inlines all
# there is; 1000 only part.
set_source_files_properties(${NUKED_DIRECT_SOURCE} PROPERTIES
  COMPILE_OPTIONS "-mllvm;-inline-threshold=2000")

find_file(XXHASH_HEADER xxhash.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${XXHASH_HEADER} DESTINATION ${staged_include_dir})
set(XXHASH_INCLUDE_DIR ${staged_include_dir})

# Debian's CLI11 (header-only) for the player's command line, staged like
# xxhash's header: the sysroot of emscripten has no /usr/include.
find_path(CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${CLI11_HEADERS}/CLI DESTINATION ${staged_include_dir})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE ${staged_include_dir})
