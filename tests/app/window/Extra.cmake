# The game in a real window on a virtual X server, driven by xdotool's pointer
# events; it skips (exit code 77) where Xvfb, xdotool or ImageMagick is missing.
add_executable(test_app_window ${CMAKE_CURRENT_LIST_DIR}/WindowTest.cpp)
target_link_libraries(test_app_window PRIVATE game GTest::gtest nlohmann_json::nlohmann_json)
add_dependencies(test_app_window miner)
target_compile_definitions(test_app_window PRIVATE MINER_EXECUTABLE="$<TARGET_FILE:miner>"
  MINER_TEST_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}/app-window-work")
add_test(NAME app/window COMMAND test_app_window)
set_tests_properties(app/window PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77
  ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy")
# Mesa's software GL keeps a few allocations past exit that the leak checker
# cannot name (the driver is unloaded by then); the other checks still run.
if(MINER_SANITIZE)
  set_property(TEST app/window APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
