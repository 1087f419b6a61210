# The kit for character authors: the installer stub, the uninstaller and the
# package tool of this Windows build, the sample character's sources and the
# authors' guide, in one ZIP made by CPack:
#
#   cmake --build --preset win32 --target package
#     -> build/win32/orvela-kit-<version>-win32.zip
#
# The x86-64 build makes orvela-kit-<version>-win64.zip the same way; only
# the 32-bit kit is handed out. A Wine test unpacks the kit and uses nothing
# else to build, sign, install and remove the sample.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(kit_arch win64)
else()
  set(kit_arch win32)
endif()

install(TARGETS install_win32 dropfig orvpack RUNTIME DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/sample/ DESTINATION sample)
# The sample's setup file lists the uninstaller as a pre-extraction item under
# this name; with it in place the sample builds as it stands.
install(PROGRAMS $<TARGET_FILE:dropfig> DESTINATION sample/pre RENAME dropfig.ex_)
install(FILES ${CMAKE_SOURCE_DIR}/docs/authoring.md DESTINATION docs)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME orvela-kit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME orvela-kit-${PROJECT_VERSION}-${kit_arch})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(ORVELA_TESTS)
  # Unpacks a freshly made kit into a Wine prefix of its own, builds the
  # sample with the kit's orvpack.exe from a folder with Japanese names,
  # signs it, installs it with install.exe -s and removes it with
  # dropfig.exe -s.
  add_test(NAME kit.sample
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/kit-test.sh
                   ${CMAKE_BINARY_DIR} ${kit_arch} ${CMAKE_BINARY_DIR}/kit-test)
  set_tests_properties(kit.sample PROPERTIES TIMEOUT 600 LABELS "wine;programs"
    RESOURCE_LOCK wine_prefix)
endif()
