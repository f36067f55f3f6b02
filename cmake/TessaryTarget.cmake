# Warnings and hardening shared by every target of the project.
set(TESSARY_SANITIZE "" CACHE STRING "Sanitizers for every target of the project, e.g. address,undefined")
option(TESSARY_FUZZ "Build the fuzz targets (clang only)" OFF)

function(tessary_target_defaults target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough
    -Wconversion -Wsign-conversion
    -fstack-protector-strong)
  if(TESSARY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # Every QString made from bytes says their encoding.
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
  if(TESSARY_SANITIZE OR TESSARY_FUZZ)
    set(sanitizers ${TESSARY_SANITIZE})
    if(TESSARY_FUZZ)
      # Coverage for the fuzzer in every library; the fuzz targets link the fuzzer itself.
      string(APPEND sanitizers ",fuzzer-no-link")
      string(REGEX REPLACE "^," "" sanitizers "${sanitizers}")
    endif()
    target_compile_options(${target} PRIVATE -fsanitize=${sanitizers} -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=${sanitizers})
  else()
    # The sanitizers replace the fortified library calls with their own checks.
    target_compile_definitions(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:_FORTIFY_SOURCE=2>)
  endif()
  target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
endfunction()
