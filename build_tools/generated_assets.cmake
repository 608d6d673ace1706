# The generated sources that link the default font and the built-in
# presentation block into the player, made from the data in assets/ by the
# tools of this folder.

set(TEXTSHOW_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${TEXTSHOW_GENERATED_DIR})

# The emulated BIOS's 8x16 font comes from the Linux console's default font.
set(TEXTSHOW_CONSOLE_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH
  "8x16 PSF font (gzip-compressed) that becomes the emulated BIOS's font")
if(NOT EXISTS ${TEXTSHOW_CONSOLE_FONT})
  message(FATAL_ERROR
    "The console font ${TEXTSHOW_CONSOLE_FONT} is missing. It comes with Debian's "
    "console-data package (apt-get install console-data), or set TEXTSHOW_CONSOLE_FONT "
    "to another 8x16 PSF font of 256 glyphs.")
endif()

# The built-in presentation's own song, generated from its score.
set(builtin_song_score ${PROJECT_SOURCE_DIR}/assets/song/sixteen_colours.score)
set(builtin_song_cmf ${TEXTSHOW_GENERATED_DIR}/builtin_song.cmf)
add_custom_command(
  OUTPUT ${builtin_song_cmf}
  COMMAND make_song ${builtin_song_score} -o ${builtin_song_cmf}
  DEPENDS make_song ${builtin_song_score}
  COMMENT "Generating the built-in song from its score"
  VERBATIM)
add_custom_target(textshow_builtin_song_cmf DEPENDS ${builtin_song_cmf})

# A song (a CMF file of at most 30000 bytes) to build into the presentation
# block: the generated song unless pointed elsewhere; none when empty.
set(TEXTSHOW_BUILTIN_SONG ${builtin_song_cmf} CACHE FILEPATH
  "CMF song for the built-in presentation block (empty for none)")
# A build directory configured before there was a generated song holds the
# old default, empty (it has the block's variable but not the song's): that
# moves to the generated song, once.
if(DEFINED CACHE{TEXTSHOW_BUILTIN_BLOCK_BIN} AND NOT DEFINED CACHE{TEXTSHOW_BUILTIN_SONG_CMF}
   AND TEXTSHOW_BUILTIN_SONG STREQUAL "")
  set(TEXTSHOW_BUILTIN_SONG ${builtin_song_cmf} CACHE FILEPATH
    "CMF song for the built-in presentation block (empty for none)" FORCE)
endif()

set(default_font_bin ${TEXTSHOW_GENERATED_DIR}/default_font_8x16.bin)
set(default_font_cpp ${TEXTSHOW_GENERATED_DIR}/default_font_8x16.cpp)
set(title_screen_txt ${PROJECT_SOURCE_DIR}/assets/title-screen.txt)
set(title_screen_bin ${TEXTSHOW_GENERATED_DIR}/title_screen.bin)
set(block_bin ${TEXTSHOW_GENERATED_DIR}/presentation_block.bin)
set(block_cpp ${TEXTSHOW_GENERATED_DIR}/presentation_block.cpp)

add_custom_command(
  OUTPUT ${default_font_bin}
  COMMAND psf_to_font ${TEXTSHOW_CONSOLE_FONT} -o ${default_font_bin}
  DEPENDS psf_to_font ${TEXTSHOW_CONSOLE_FONT}
  COMMENT "Converting the console font to the BIOS font image"
  VERBATIM)
add_custom_command(
  OUTPUT ${default_font_cpp}
  COMMAND bytes_to_source ${default_font_bin} --symbol kDefaultFont8x16 --namespace pc::bios
          --const --include pc/bios/default_font.h -o ${default_font_cpp}
  DEPENDS bytes_to_source ${default_font_bin}
  COMMENT "Generating the BIOS font source"
  VERBATIM)

set(song_arguments)
set(song_depends)
if(TEXTSHOW_BUILTIN_SONG STREQUAL "${builtin_song_cmf}")
  set(song_arguments --song ${builtin_song_cmf})
  set(song_depends ${builtin_song_cmf})
elseif(TEXTSHOW_BUILTIN_SONG)
  if(NOT EXISTS ${TEXTSHOW_BUILTIN_SONG})
    message(FATAL_ERROR "TEXTSHOW_BUILTIN_SONG names ${TEXTSHOW_BUILTIN_SONG}, which does not exist.")
  endif()
  set(song_arguments --song ${TEXTSHOW_BUILTIN_SONG})
  set(song_depends ${TEXTSHOW_BUILTIN_SONG})
endif()

add_custom_command(
  OUTPUT ${title_screen_bin}
  COMMAND make_screen ${title_screen_txt} -o ${title_screen_bin}
  DEPENDS make_screen ${title_screen_txt}
  COMMENT "Building the title screen"
  VERBATIM)
# Options: the built-in presentation's (formats/presentation_options.h's
# kBuiltinOptions: open effect 4, reveal effect 2, close effect 2, prompt row
# 23, the custom font flag clear).
add_custom_command(
  OUTPUT ${block_bin}
  COMMAND make_block --screen ${title_screen_bin} --options builtin ${song_arguments}
          -o ${block_bin}
  DEPENDS make_block ${title_screen_bin} ${song_depends}
  COMMENT "Assembling the built-in presentation block"
  VERBATIM)
add_custom_command(
  OUTPUT ${block_cpp}
  COMMAND bytes_to_source ${block_bin} --symbol presentationBlock --namespace core
          --section textshow_block --include core/block/block.h -o ${block_cpp}
  DEPENDS bytes_to_source ${block_bin}
  COMMENT "Generating the presentation block source"
  VERBATIM)

# Targets for the binary images alone, for tests that read them; the
# libraries wait for them so that no two targets run one command at once.
add_custom_target(textshow_default_font_bin DEPENDS ${default_font_bin})
add_custom_target(textshow_block_bin DEPENDS ${block_bin})
add_dependencies(textshow_block_bin textshow_builtin_song_cmf)

add_library(textshow_default_font STATIC ${default_font_cpp})
target_include_directories(textshow_default_font PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(textshow_default_font PRIVATE textshow_warnings)
add_dependencies(textshow_default_font textshow_default_font_bin)

add_library(textshow_block STATIC ${block_cpp})
target_include_directories(textshow_block PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(textshow_block PRIVATE textshow_warnings)
add_dependencies(textshow_block textshow_block_bin)

set(TEXTSHOW_DEFAULT_FONT_BIN ${default_font_bin} CACHE INTERNAL
  "The BIOS font image the build makes (target textshow_default_font_bin)")
set(TEXTSHOW_BUILTIN_BLOCK_CPP ${block_cpp} CACHE INTERNAL
  "The built-in presentation block as a source file")
set(TEXTSHOW_BUILTIN_BLOCK_BIN ${block_bin} CACHE INTERNAL
  "The built-in presentation block the build makes (target textshow_block_bin)")
set(TEXTSHOW_TITLE_SCREEN_SOURCE ${title_screen_txt} CACHE INTERNAL
  "The screen source of the built-in block's screen")
set(TEXTSHOW_BUILTIN_SONG_CMF ${builtin_song_cmf} CACHE INTERNAL
  "The song the build generates from its score (target textshow_builtin_song_cmf)")
set(TEXTSHOW_BUILTIN_SONG_SCORE ${builtin_song_score} CACHE INTERNAL
  "The score of the song the build generates")

# The authoring tool's 8- and 14-line code page 437 fonts, for art drawn in
# the VGA's 50-row or the EGA's fonts: the console's VGA-shaped Uni2 fonts
# (console-setup-linux) put in code page 437 order by their Unicode tables,
# with the few characters they lack (the triangles 0x10 and 0x11, and
# 0x9E, 0xA9, 0xEC, 0xEF, 0xF0, and for 14 lines 0xFC) squeezed from the
# 8x16 font above.
foreach(height IN ITEMS 8 14)
  set(TEXTSHOW_CONSOLE_FONT_8x${height} /usr/share/consolefonts/Uni2-VGA${height}.psf.gz CACHE FILEPATH
    "8x${height} PSF font with a Unicode table (gzip-compressed) for the tool's ${height}-line font")
  if(NOT EXISTS ${TEXTSHOW_CONSOLE_FONT_8x${height}})
    message(FATAL_ERROR
      "The console font ${TEXTSHOW_CONSOLE_FONT_8x${height}} is missing. It comes with Debian's "
      "console-setup-linux package (apt-get install console-setup-linux), or set "
      "TEXTSHOW_CONSOLE_FONT_8x${height} to another 8x${height} PSF font with a Unicode table.")
  endif()
  set(short_font_bin ${TEXTSHOW_GENERATED_DIR}/font_8x${height}.bin)
  set(short_font_cpp ${TEXTSHOW_GENERATED_DIR}/font_8x${height}.cpp)
  add_custom_command(
    OUTPUT ${short_font_bin}
    COMMAND psf_to_short_font ${TEXTSHOW_CONSOLE_FONT_8x${height}} --height ${height}
            --fill-from ${default_font_bin} -o ${short_font_bin}
    DEPENDS psf_to_short_font ${TEXTSHOW_CONSOLE_FONT_8x${height}} ${default_font_bin}
    COMMENT "Converting the console's 8x${height} font to code page 437 order"
    VERBATIM)
  add_custom_command(
    OUTPUT ${short_font_cpp}
    COMMAND bytes_to_source ${short_font_bin} --symbol kFont8x${height} --namespace author
            --const --include author/importers/builtin_fonts.h -o ${short_font_cpp}
    DEPENDS bytes_to_source ${short_font_bin}
    COMMENT "Generating the 8x${height} font source"
    VERBATIM)
  list(APPEND short_font_sources ${short_font_cpp})
endforeach()
add_custom_target(textshow_short_fonts_bin DEPENDS ${TEXTSHOW_GENERATED_DIR}/font_8x8.bin
  ${TEXTSHOW_GENERATED_DIR}/font_8x14.bin)
add_dependencies(textshow_short_fonts_bin textshow_default_font_bin)
add_library(textshow_short_fonts STATIC ${short_font_sources})
target_include_directories(textshow_short_fonts PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(textshow_short_fonts PRIVATE textshow_warnings)
add_dependencies(textshow_short_fonts textshow_short_fonts_bin)
