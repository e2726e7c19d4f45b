# The game bench drives the game as the executable does (its input and bot),
# and starts the executable itself for the cold start.
target_link_libraries(bench_GameBench PRIVATE app_play)
add_dependencies(bench_GameBench miner)
target_compile_definitions(bench_GameBench PRIVATE MINER_EXECUTABLE="$<TARGET_FILE:miner>")
