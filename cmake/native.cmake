# The native tree: the platform-free code under the address and undefined-behaviour sanitizers, and a
# libFuzzer target built with clang.
option(KESTIN_SANITIZE "Build the native tests with ASan and UBSan" ON)
if(KESTIN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

add_library(kestin_platform_free STATIC ${PLATFORM_FREE_SOURCES})
target_include_directories(kestin_platform_free PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(kestin_platform_free PRIVATE -Wall -Wextra -Werror)

add_subdirectory(tests/native)
