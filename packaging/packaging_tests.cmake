# Checks of what gets installed. The validators are run where they are installed (the set-up
# installs them); the installation test needs nothing beyond the build.
if(NOT TUNNIX_BUILD_TESTS)
  return()
endif()

find_program(TUNNIX_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(TUNNIX_DESKTOP_FILE_VALIDATE)
  add_test(NAME packaging_desktop_entry_valid
    COMMAND ${TUNNIX_DESKTOP_FILE_VALIDATE} ${TUNNIX_DESKTOP_ENTRY})
else()
  message(STATUS "desktop-file-validate not found: packaging_desktop_entry_valid is not registered")
endif()

find_program(TUNNIX_APPSTREAMCLI appstreamcli)
if(TUNNIX_APPSTREAMCLI)
  add_test(NAME packaging_metainfo_valid
    COMMAND ${TUNNIX_APPSTREAMCLI} validate --no-net --explain ${TUNNIX_METAINFO})
else()
  message(STATUS "appstreamcli not found: packaging_metainfo_valid is not registered")
endif()

add_test(NAME packaging_install_runs
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/install_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
set_tests_properties(packaging_install_runs PROPERTIES TIMEOUT 240)
