# The layers as the tree shows them: Qt only in app/ (and its tests in tests/gui/), and the
# headers of system calls only in platform/posix/ and platform/win32/.
#   cmake -DROOT=<source folder> -P Layers.cmake
set(system_header "#include[ \t]*<((unistd|fcntl|dirent|iconv|spawn|signal|pthread|dlfcn|poll|termios|pwd|windows|winbase|shlobj|shellapi|io|direct)\\.h|(sys|linux|asm)/[^>]*)>")
set(qt_header "#include[ \t]*<Q[A-Za-z]*>")
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/app/*.cpp ${ROOT}/app/*.h ${ROOT}/cli/*.cpp ${ROOT}/cli/*.h ${ROOT}/workflow/*.cpp ${ROOT}/workflow/*.h
  ${ROOT}/settings/*.cpp ${ROOT}/settings/*.h ${ROOT}/audio/*.cpp ${ROOT}/audio/*.h
  ${ROOT}/platform/*.cpp ${ROOT}/platform/*.h)
set(faults "")
foreach(source IN LISTS sources)
  if(source MATCHES "^platform/(posix|win32)/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#include")
  foreach(line IN LISTS lines)
    if(line MATCHES "${system_header}")
      string(APPEND faults "\n  ${source}: ${line} (system calls belong in platform/posix/ or platform/win32/)")
    endif()
    if(line MATCHES "${qt_header}" AND NOT source MATCHES "^app/")
      string(APPEND faults "\n  ${source}: ${line} (Qt belongs in app/)")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes outside their layer:${faults}")
endif()
