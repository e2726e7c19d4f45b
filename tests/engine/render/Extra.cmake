# The drawing tests make GL calls of their own (clearing, reading back).
target_link_libraries(test_engine_render PRIVATE PkgConfig::EPOXY)
target_compile_definitions(test_engine_render PRIVATE
  MINER_RENDER_REFERENCE_DIR="${CMAKE_CURRENT_LIST_DIR}/reference"
  MINER_RENDER_OUTPUT_DIR="${CMAKE_BINARY_DIR}/render-test-output")
target_link_libraries(test_engine_render PRIVATE SDL2::SDL2)
# The drawing tests run Mesa's software GL, which keeps a few small
# allocations past exit where the leak checker cannot name them (the driver is
# unloaded by then); the address and undefined-behaviour checks still run.
if(MINER_SANITIZE)
  set_property(TEST engine/render APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=handle_segv=0:detect_leaks=0")
endif()
