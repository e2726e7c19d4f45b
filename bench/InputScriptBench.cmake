# The input script bench reads scripts with the command line's reader.
target_link_libraries(bench_InputScriptBench PRIVATE app_cli)
