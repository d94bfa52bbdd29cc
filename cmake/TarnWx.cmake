# wxWidgets (GTK port) for the graphical front end: one interface target, tarn_wx, that carries the
# include folders, definitions and libraries of wx-config (the rich-text and HTML views of dialog
# texts among them). Its headers are system headers, so the tree's warning flags do not apply to
# them.
if(NOT TARGET tarn_wx)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS richtext html xml core base)
  add_library(tarn_wx INTERFACE)
  target_include_directories(tarn_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(tarn_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(tarn_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(tarn_wx INTERFACE ${wxWidgets_LIBRARIES})
endif()
