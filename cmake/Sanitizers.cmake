# Sanitizer and fuzzing flags for the whole tree.
#   PALLET_SANITIZE  AddressSanitizer and UndefinedBehaviorSanitizer, float-to-integer overflow
#                    included (neither compiler counts it as "undefined" by default everywhere).
#   PALLET_FUZZ      coverage for libFuzzer in every library (clang only); implies the above.
include(CheckCXXCompilerFlag)

if(PALLET_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PALLET_FUZZ needs clang (CXX=clang++); scripts/fuzz.sh sets it")
  endif()
  set(PALLET_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(PALLET_SANITIZE)
  set(pallet_sanitizers address,undefined)
  check_cxx_compiler_flag(-fsanitize=float-cast-overflow PALLET_HAS_FLOAT_CAST_CHECK)
  if(PALLET_HAS_FLOAT_CAST_CHECK)
    string(APPEND pallet_sanitizers ",float-cast-overflow")
  endif()
  add_compile_options(-fsanitize=${pallet_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${pallet_sanitizers})
endif()
