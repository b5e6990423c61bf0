# The Windows tree: kestinwanpe.dll, the CAPI test doubles and the tests that run under wine.
enable_language(RC)

# Two builds of one commit give the same bytes: the linker would otherwise stamp the build time into
# the PE header and the export directory (and so into the checksum). Nothing else of a build's time or
# folder reaches the shipped files.
set(REPRODUCIBLE_LINK_OPTIONS -Wl,--no-insert-timestamp)

# The version header: two digits each for the build label ("02.03.00").
set(KESTIN_BUILD_TEXT)
foreach(part ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH})
    string(LENGTH "${part}" digits)
    if(digits LESS 2)
        set(part "0${part}")
    endif()
    list(APPEND KESTIN_BUILD_TEXT ${part})
endforeach()
string(JOIN "." KESTIN_BUILD_TEXT ${KESTIN_BUILD_TEXT})
configure_file(resources/version.h.in ${CMAKE_BINARY_DIR}/generated/resources/version.h @ONLY)

add_library(kestin_core STATIC
    ${PLATFORM_FREE_SOURCES}
    capi/bounded_question.cpp
    capi/question_worker.cpp
    capi/capi_library.cpp
    dialog/logo.cpp
    dialog/msn_dialog.cpp
    dialog/failure_notice.cpp
    resources/module_handle.cpp
    settings/parameters_key.cpp
    settings/registry_value.cpp
    settings/settings_writer.cpp)
target_include_directories(kestin_core PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_compile_options(kestin_core PRIVATE ${DLL_COMPILE_OPTIONS})

add_library(kestinwanpe SHARED
    entry/dll_main.cpp
    entry/properties_dialog.cpp
    entry/kestinwanpe.def
    resources/kestinwanpe.rc)
target_include_directories(kestinwanpe PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/resources
    ${CMAKE_BINARY_DIR}/generated)
set_source_files_properties(resources/kestinwanpe.rc PROPERTIES OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/resources/logo.bmp)
target_compile_options(kestinwanpe PRIVATE ${DLL_COMPILE_OPTIONS})
target_link_libraries(kestinwanpe PRIVATE kestin_core)
# Only system DLLs: the compiler's own libraries go in statically. Windows NT 4.0 loads images whose
# OS and subsystem versions say 4.0. Only the names in the .def file are exported, and only what is
# used is kept (the DLL, with its texts in every language, is to stay within 48 KiB), and the version
# marker, which nothing uses. No data is imported from other DLLs, so the runtime needs no patcher for
# it (see entry/dll_main.cpp).
target_link_options(kestinwanpe PRIVATE -static -s -Wl,--gc-sections -Wl,--undefined=_VersionMarker
    -Wl,--exclude-all-symbols -Wl,--disable-auto-import
    -Wl,--subsystem,windows:4.0 -Wl,--major-os-version,4 -Wl,--minor-os-version,0 ${REPRODUCIBLE_LINK_OPTIONS})
set_target_properties(kestinwanpe PROPERTIES PREFIX "" OUTPUT_NAME kestinwanpe)

add_subdirectory(tests/win32)

# What the driver's setup does: load the DLL and call PropertiesDialog on a key path.
add_executable(kestin_setup_host tools/setup_host.cpp)
target_include_directories(kestin_setup_host PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(kestin_setup_host PRIVATE -static -s ${REPRODUCIBLE_LINK_OPTIONS})
