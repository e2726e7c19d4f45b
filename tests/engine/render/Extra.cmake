# The drawing tests make GL calls of their own (clearing, reading back).
target_link_libraries(test_engine_render PRIVATE PkgConfig::EPOXY)
target_compile_definitions(test_engine_render PRIVATE
  MINER_RENDER_REFERENCE_DIR="${CMAKE_CURRENT_LIST_DIR}/reference"
  MINER_RENDER_OUTPUT_DIR="${CMAKE_BINARY_DIR}/render-test-output")
target_link_libraries(test_engine_render PRIVATE SDL2::SDL2)
