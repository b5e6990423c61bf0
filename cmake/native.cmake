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

# The committed logo is what its script draws.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
    add_test(NAME native-logo-reproducible
        COMMAND sh -c "\"$1\" \"$2/scripts/make_logo.py\" logo.bmp && \"$3\" -E compare_files logo.bmp \"$2/resources/logo.bmp\""
            logo ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR} ${CMAKE_COMMAND}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endif()

# The remote-CAPI controller emulator on its own (the real-stack tests under wine use it).
if(Python3_FOUND)
    add_test(NAME native-rcapi-emulator
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/capi_server/emulator_test.py)
endif()

# The release: two builds from clean in two folders give the same DLL, setup host and zip bytes.
add_test(NAME release-package COMMAND bash ${CMAKE_SOURCE_DIR}/tests/release/package_test.sh)
set_tests_properties(release-package PROPERTIES TIMEOUT 900)
