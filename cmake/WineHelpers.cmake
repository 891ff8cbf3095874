# WineHelpers.cmake — the small plain Win32 programs the system tests run beside the saver
# under Wine (tests/system/helpers/wine), 64-bit only: these machines run no 32-bit code.
#
#   message_recorder.exe   a hidden window that writes down the copy and setting messages
#   open_recorder.exe      the web browser's stand-in: writes down what it was asked to open
#   preview_host.exe       the display settings' preview area for "/p HWND"
#   settings_host.exe      the display settings' window that starts "/c:HWND"
#   window_tool.exe        a window's client area, a close, a message from another program
#
# They land in <build>/test-helpers/, where tests/system/support/wine.py looks for them.
set(wine_helper_sources ${CMAKE_SOURCE_DIR}/tests/system/helpers/wine)
# Two of them are GUI programs: started by the shell or left running, they must open no
# console of their own.
set(wine_helpers message_recorder:windows open_recorder:windows preview_host:console
    settings_host:console window_tool:console)
foreach(helper ${wine_helpers})
  string(REPLACE ":" ";" helper ${helper})
  list(GET helper 0 name)
  list(GET helper 1 kind)
  add_executable(wine_helper_${name} ${wine_helper_sources}/${name}.c)
  set_target_properties(wine_helper_${name} PROPERTIES OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-helpers)
  target_compile_options(wine_helper_${name} PRIVATE -O2 -Wall -Wextra -municode)
  target_link_options(wine_helper_${name} PRIVATE -municode -m${kind})
  target_link_libraries(wine_helper_${name} PRIVATE gdi32)
endforeach()
