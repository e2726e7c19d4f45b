# Vibration bridges.
#
# The Android bridge (engine/haptics/AndroidVibrationBridge.cpp) is compiled
# into the engine on every platform, against the JDK's jni.h here (the NDK's on
# a phone). It calls Java only through the JNIEnv function table, so nothing
# that links the engine needs libjvm: only this test binary links it, to start
# a JVM of its own and drive the bridge against the stand-in Java classes in
# java/ (compiled below with javac).
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(Java REQUIRED COMPONENTS Development)

# Only the bridge's source includes jni.h; PRIVATE keeps the JDK's headers out
# of everything that links the engine.
target_include_directories(engine_haptics SYSTEM PRIVATE ${JNI_INCLUDE_DIRS})

set(HAPTICS_JAVA_DIR ${CMAKE_CURRENT_LIST_DIR}/java)
set(HAPTICS_CLASSES_DIR ${CMAKE_CURRENT_BINARY_DIR}/haptics_java_classes)
file(GLOB_RECURSE HAPTICS_JAVA_SOURCES CONFIGURE_DEPENDS ${HAPTICS_JAVA_DIR}/*.java)
set(HAPTICS_JAVA_STAMP ${HAPTICS_CLASSES_DIR}/.compiled)
add_custom_command(
  OUTPUT ${HAPTICS_JAVA_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${HAPTICS_CLASSES_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HAPTICS_CLASSES_DIR}
  # --release keeps the class files loadable by any JVM from 11 on, whichever
  # JDK's javac was found.
  COMMAND ${Java_JAVAC_EXECUTABLE} --release 11 -Xlint:all -Werror -d ${HAPTICS_CLASSES_DIR} ${HAPTICS_JAVA_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E touch ${HAPTICS_JAVA_STAMP}
  DEPENDS ${HAPTICS_JAVA_SOURCES}
  COMMENT "Compiling the Java stand-ins for the vibration bridge tests"
  VERBATIM)
add_custom_target(haptics_java_classes DEPENDS ${HAPTICS_JAVA_STAMP})

if(TARGET test_engine_haptics)
  add_dependencies(test_engine_haptics haptics_java_classes)
  target_include_directories(test_engine_haptics SYSTEM PRIVATE ${JNI_INCLUDE_DIRS})
  target_link_libraries(test_engine_haptics PRIVATE JNI::JVM SDL2::SDL2)
  target_compile_definitions(test_engine_haptics PRIVATE HAPTICS_JAVA_CLASSES="${HAPTICS_CLASSES_DIR}")
  # The JVM takes segmentation faults on purpose (null checks, safepoints) and
  # keeps its memory until the process ends; the address sanitizer must leave
  # both alone.
  set_property(TEST engine/haptics APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=handle_segv=0:detect_leaks=0")
endif()
