# The CTest fixture "backend": one historias-server per test run, on a free loopback port, with a
# fresh data folder seeded from the project's rules and seed. See tests/server/CMakeLists.txt.
set(HISTORIAS_BACKEND_DIR ${CMAKE_BINARY_DIR}/backend-fixture CACHE INTERNAL "shared test server folder")
set(HISTORIAS_BACKEND_INFO ${HISTORIAS_BACKEND_DIR}/info.json CACHE INTERNAL "shared test server info file")

add_test(NAME backend_fixture_start
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/backend_start.sh $<TARGET_FILE:historias-server>
          ${HISTORIAS_BACKEND_DIR} ${HISTORIAS_ROOT})
set_tests_properties(backend_fixture_start PROPERTIES FIXTURES_SETUP backend LABELS backend)
add_test(NAME backend_fixture_stop COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/backend_stop.sh ${HISTORIAS_BACKEND_DIR})
set_tests_properties(backend_fixture_stop PROPERTIES FIXTURES_CLEANUP backend LABELS backend)

# A plain test that needs the shared server: historias_add_backend_test(<name> <command...>)
function(historias_add_backend_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED backend LABELS backend
                       ENVIRONMENT HISTORIAS_BACKEND_INFO=${HISTORIAS_BACKEND_INFO})
endfunction()

# Every GoogleTest case of <target> needs the shared server:
# historias_discover_backend_tests(<target> [other gtest_discover_tests arguments, no PROPERTIES])
function(historias_discover_backend_tests target)
  add_dependencies(${target} historias-server)
  gtest_discover_tests(${target} ${ARGN}
    PROPERTIES FIXTURES_REQUIRED backend LABELS backend
               ENVIRONMENT HISTORIAS_BACKEND_INFO=${HISTORIAS_BACKEND_INFO})
endfunction()

# backend_env.h, the helper that reads HISTORIAS_BACKEND_INFO: link historias_backend_env.
add_library(historias_backend_env INTERFACE)
target_include_directories(historias_backend_env INTERFACE ${HISTORIAS_ROOT}/tests/server)
target_link_libraries(historias_backend_env INTERFACE nlohmann_json::nlohmann_json)
