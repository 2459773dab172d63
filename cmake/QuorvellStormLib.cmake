# StormLib (Debian's libstorm-dev), an independent writer and reader of the archive
# format: test fixtures, differential tests, fuzz oracles and benchmark baselines only.
# Nothing we ship links it. One imported target, Quorvell::StormLib, exists exactly
# when QUORVELL_STORMLIB_TOOLS is on in a native build; everything that uses StormLib
# checks for the target.
if(QUORVELL_STORMLIB_TOOLS AND NOT WIN32 AND NOT TARGET Quorvell::StormLib)
  find_path(QUORVELL_STORMLIB_INCLUDE_DIR StormLib.h)
  find_library(QUORVELL_STORMLIB_LIBRARY storm)
  if(NOT QUORVELL_STORMLIB_INCLUDE_DIR OR NOT QUORVELL_STORMLIB_LIBRARY)
    message(FATAL_ERROR "StormLib not found: install libstorm-dev (scripts/setup.sh does) "
                        "or configure with -DQUORVELL_STORMLIB_TOOLS=OFF")
  endif()
  add_library(Quorvell::StormLib UNKNOWN IMPORTED)
  set_target_properties(Quorvell::StormLib PROPERTIES
    IMPORTED_LOCATION ${QUORVELL_STORMLIB_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${QUORVELL_STORMLIB_INCLUDE_DIR})
endif()
