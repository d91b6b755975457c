# The device commands use the macro database and the message channel when they are built.
if(TARGET orn_macros)
  target_compile_definitions(ornctl PRIVATE ORN_HAVE_MACROS=1)
endif()
if(TARGET orn_messaging)
  target_compile_definitions(ornctl PRIVATE ORN_HAVE_MESSAGING=1)
endif()
