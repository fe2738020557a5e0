# Warnings and sanitizers are set per target, never in the global flags.
function(sonikor_target_options target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
      -Wsign-conversion -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
    if(SONIKOR_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  sonikor_sanitize(${target})
endfunction()

# Sanitizer flags also for targets whose own warnings we don't control (tests, fuzzers).
function(sonikor_sanitize target)
  if(SONIKOR_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(SONIKOR_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()
