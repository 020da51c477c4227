# The build step that embeds the interface's build output into the executable.
add_executable(embed_assets ${CMAKE_SOURCE_DIR}/tools/embed_assets.cpp)
target_link_libraries(embed_assets PRIVATE PkgConfig::BROTLI PkgConfig::SODIUM)

set(TAVRENA_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/embedded_assets_data.cpp)
if(NOT EXISTS ${TAVRENA_UI_DIST}/index.html)
  message(FATAL_ERROR "The interface is not built: ${TAVRENA_UI_DIST}/index.html is missing (run: npm --prefix ui ci && npm --prefix ui run build)")
endif()
file(GLOB_RECURSE TAVRENA_UI_FILES CONFIGURE_DEPENDS ${TAVRENA_UI_DIST}/*)
add_custom_command(
  OUTPUT ${TAVRENA_ASSETS_CPP}
  COMMAND embed_assets ${TAVRENA_UI_DIST} ${TAVRENA_ASSETS_CPP}
  DEPENDS embed_assets ${TAVRENA_UI_FILES}
  COMMENT "Embedding the interface"
  VERBATIM)
