# The audio tests write their own sound files with libsndfile.
if(TARGET test_engine_audio)
  target_link_libraries(test_engine_audio PRIVATE PkgConfig::SNDFILE)
endif()
