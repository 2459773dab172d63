# GoogleTest comes from Debian's source package and is built with our flags, so the
# same sources serve the native, sanitizer and MinGW builds.
set(QUORVELL_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")

macro(quorvell_setup_gtest)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(${QUORVELL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
  endif()
  include(GoogleTest)
endmacro()

# quorvell_add_test(NAME name SOURCES a.cpp ... LIBS lib...
#                   [ZH_LOCALE] [STORM_DLL] [LABELS l...] [TIMEOUT s])
# One test executable per area, one CTest entry each. In the MinGW build CTest runs it
# through the cross-compiling emulator (Wine).
#   ZH_LOCALE  run it in the Simplified Chinese locale, from which Wine takes the ANSI
#              code page 936 (no effect on native builds, whose stand-in is 936 anyway)
#   STORM_DLL  copy our Storm.dll beside it (Windows builds), where the program's
#              binding looks for it
function(quorvell_add_test)
  cmake_parse_arguments(T "ZH_LOCALE;STORM_DLL" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} gmock gtest_main)
  quorvell_warnings(${T_NAME})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O3 warns falsely about overlapping copies inside std::string's operator+
    # (GCC bug 105329), which tests use freely.
    target_compile_options(${T_NAME} PRIVATE -Wno-restrict)
  endif()
  # Named by its target, the test runs through the emulator (Wine) in the MinGW build.
  set(command ${T_NAME} --gtest_color=no)
  if(WIN32 AND T_ZH_LOCALE)
    # The wrapper comes first, so it starts the emulator itself.
    set(command sh ${PROJECT_SOURCE_DIR}/cmake/run-in-zh-locale.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                $<TARGET_FILE:${T_NAME}> --gtest_color=no)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${command})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QUORVELL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    LABELS "${T_LABELS}")
  if(T_TIMEOUT)
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  if(WIN32 AND T_STORM_DLL)
    add_custom_command(TARGET ${T_NAME} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:storm_dll>
              $<TARGET_FILE_DIR:${T_NAME}>)
  endif()
endfunction()
