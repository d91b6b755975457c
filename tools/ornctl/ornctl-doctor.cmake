# The checks of "ornctl doctor" live in doctor/; they ask the session bus (GIO), the X server and
# udev.
file(GLOB ORNCTL_DOCTOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doctor/*.cpp)
target_sources(ornctl PRIVATE ${ORNCTL_DOCTOR_SOURCES})
pkg_check_modules(ORNCTL_DOCTOR REQUIRED IMPORTED_TARGET gio-2.0 x11 libudev)
target_link_libraries(ornctl PRIVATE PkgConfig::ORNCTL_DOCTOR orn_device orn_desktop orn_input ${CMAKE_DL_LIBS})
