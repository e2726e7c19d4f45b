# The tween benchmark needs the engine only; linking it without the game keeps
# it building while game code is in flux. tweeny is header-only (Debian's
# libtweeny-dev, /usr/include/tweeny) and used by this benchmark alone.
if(TARGET bench_TweenBench)
  set_property(TARGET bench_TweenBench PROPERTY LINK_LIBRARIES engine benchmark::benchmark)
endif()
