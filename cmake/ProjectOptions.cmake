# Warnings, text encoding and platform flags for the project's own targets.

# The program's texts are Windows-1251 bytes; sources stay UTF-8. clang has no other
# execution character set, so its builds (the fuzzer) keep UTF-8 texts.
set(REPAIRVELD_CP1251 OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(REPAIRVELD_CP1251 ON)
endif()

if(WIN32)
    set(REPAIRVELD_PLATFORM win32)
else()
    set(REPAIRVELD_PLATFORM posix)
endif()

function(repairveld_target_options target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
    if(REPAIRVELD_CP1251)
        target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP1251)
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(WIN32)
        target_compile_definitions(${target} PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX
                                   _WIN32_WINNT=0x0501 WINVER=0x0501)
    endif()
endfunction()

if(WIN32)
    # No MinGW runtime DLLs beside the program.
    add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# Sanitizer builds: REPAIRVELD_SANITIZE=address,undefined or thread.
set(REPAIRVELD_SANITIZE "" CACHE STRING "Sanitizers for the whole build")
if(REPAIRVELD_SANITIZE)
    add_compile_options(-fsanitize=${REPAIRVELD_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${REPAIRVELD_SANITIZE})
    if(REPAIRVELD_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

# A sanitizer's finding ends a test's program with exit status 66, never with the 1 that
# repairveld and boardsim give for a failed run and that the tests expect. Each folder of
# tests calls this after adding its tests.
function(repairveld_test_environment)
    get_property(tests DIRECTORY PROPERTY TESTS)
    if(REPAIRVELD_SANITIZE AND tests)
        set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT ASAN_OPTIONS=exitcode=66
                     UBSAN_OPTIONS=exitcode=66 TSAN_OPTIONS=exitcode=66)
    endif()
endfunction()

# Shipping builds are optimised for size: nothing the programs do is bound by the
# processor, and the Windows program is carried to service PCs. Unused functions and data
# are dropped at link time; Release programs are linked stripped, RelWithDebInfo ones keep
# their debug information in the build folder and are stripped when installed or packaged.
# Not for the sanitizer and fuzzer builds, whose instrumentation lives in sections of its own.
if(NOT REPAIRVELD_SANITIZE AND NOT REPAIRVELD_FUZZ)
    set(shipping_configs Release,RelWithDebInfo,MinSizeRel)
    add_compile_options($<$<CONFIG:${shipping_configs}>:-Os>
                        $<$<CONFIG:${shipping_configs}>:-ffunction-sections>
                        $<$<CONFIG:${shipping_configs}>:-fdata-sections>)
    add_link_options($<$<CONFIG:${shipping_configs}>:-Wl,--gc-sections>
                     $<$<CONFIG:Release,MinSizeRel>:-s>)
endif()
