# installer_harness: loads an install.xml against the engine's test doubles and prints what the
# engine decided (product texts, variables, conditions, the dialog model and its colours) and, with
# scripted clicks, the ordered trace of its navigation through the dialogs, so engine behaviour can
# be checked from the command line and diffed against golden files.
tarn_executable(installer_harness
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/harness/main.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/harness/DialogPrinter.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/harness/NavigationCommands.cpp
  LIBS engine engine_testing)
