# The tests push SDL events themselves.
target_link_libraries(test_engine_platform PRIVATE SDL2::SDL2)
