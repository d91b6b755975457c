# orn_add_desktop_test(NAME SCRIPT [TIMEOUT seconds])
# Registers a Python test that drives the built programs on a private desktop (Xvfb, a private
# D-Bus session and the accessibility bus) through tests/desktop/run-desktop-test.
set(ORN_DESKTOP_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run-desktop-test)
set(ORN_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/../lsan.supp)

function(orn_add_desktop_test name script)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 240)
  endif()
  get_filename_component(script ${script} ABSOLUTE)
  add_test(NAME ${name} COMMAND ${ORN_DESKTOP_RUNNER} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${script})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS desktop
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${ORN_LSAN_SUPPRESSIONS}")
endfunction()
