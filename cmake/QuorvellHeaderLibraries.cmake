# Debian's header-only libraries, for every build including the MinGW one: nlohmann-json
# (JSON output) and CLI11 (the scanner's command line). The MinGW build must not search
# the host's /usr/include as a whole, so each library's own folder is linked into a
# folder of the build and that folder alone is put on the include path.
set(QUORVELL_HEADER_ROOT "/usr/include" CACHE PATH "Where nlohmann/ and CLI/ are installed")
set(quorvell_header_shim ${CMAKE_BINARY_DIR}/third-party-include)
foreach(library nlohmann CLI)
  if(NOT EXISTS ${QUORVELL_HEADER_ROOT}/${library})
    message(FATAL_ERROR "${QUORVELL_HEADER_ROOT}/${library} not found: install nlohmann-json3-dev "
                        "and libcli11-dev (scripts/setup.sh does)")
  endif()
  if(NOT EXISTS ${quorvell_header_shim}/${library})
    file(MAKE_DIRECTORY ${quorvell_header_shim})
    file(CREATE_LINK ${QUORVELL_HEADER_ROOT}/${library} ${quorvell_header_shim}/${library} SYMBOLIC)
  endif()
endforeach()
if(NOT TARGET Quorvell::ThirdPartyHeaders)
  add_library(quorvell_third_party_headers INTERFACE)
  target_include_directories(quorvell_third_party_headers SYSTEM INTERFACE ${quorvell_header_shim})
  add_library(Quorvell::ThirdPartyHeaders ALIAS quorvell_third_party_headers)
endif()
