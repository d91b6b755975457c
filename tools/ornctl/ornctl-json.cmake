# --json output: nlohmann's JSON library (Debian nlohmann-json3-dev, headers only).
find_package(nlohmann_json 3 REQUIRED)
target_sources(ornctl PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/JsonOutput.cpp)
target_link_libraries(ornctl PRIVATE nlohmann_json::nlohmann_json)
