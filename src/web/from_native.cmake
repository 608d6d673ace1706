# The WebAssembly programs, built from the native build by a build of their
# own with Debian's emscripten (emcmake), when it is installed: they take
# the native build's generated sources, so that both play the same block.
# The page's files land in src/web/ beside textshow-author, which finds them
# there (and, installed, in share/textshow/web/); the headless player for
# node in node/.

option(TEXTSHOW_WEB "Build the player for web pages too (needs Debian's emscripten)" ON)
find_program(TEXTSHOW_EMCMAKE emcmake)
find_program(TEXTSHOW_NODE node)
if(TEXTSHOW_WEB AND TEXTSHOW_EMCMAKE AND TEXTSHOW_NODE)
  include(ExternalProject)
  set(web_dir ${CMAKE_BINARY_DIR}/src/web)
  set(node_dir ${CMAKE_BINARY_DIR}/node)
  set(TEXTSHOW_NODE_PLAYER ${node_dir}/textshow.js CACHE INTERNAL "The headless player for node")
  # emcc's own JavaScript tools need Debian's node modules.
  set(emscripten_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  ExternalProject_Add(textshow_wasm
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/wasm
    CONFIGURE_COMMAND ${emscripten_env} ${TEXTSHOW_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
      -DCMAKE_BUILD_TYPE=Release
      -DTEXTSHOW_NATIVE_GENERATED_DIR=${CMAKE_BINARY_DIR}/generated
      -DTEXTSHOW_ADPLUG_SOURCE_DIR=${CMAKE_BINARY_DIR}/wasm-deps/adplug
      -DTEXTSHOW_WEB_OUTPUT_DIR=${web_dir}
      -DTEXTSHOW_NODE_OUTPUT_DIR=${node_dir}
    BUILD_COMMAND ${emscripten_env} $(MAKE) -C <BINARY_DIR>
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    DEPENDS textshow_default_font textshow_block)
  install(DIRECTORY ${web_dir}/ DESTINATION ${TEXTSHOW_INSTALL_DATADIR}/web)
endif()
