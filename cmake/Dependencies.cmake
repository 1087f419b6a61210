# zlib and minizip's unzip part.
#  - Native: Debian's -dev packages.
#  - Windows: zlib from Debian's MinGW zlib package; minizip compiled here from
#    Debian's minizip source package, fetched into the build tree.
#  - Fuzz builds: minizip compiled here as for Windows, so that the fuzzer
#    sees its coverage (czarchive/CMakeLists.txt instruments it).
if(WIN32 OR ORVELA_FUZZ)
  include(${CMAKE_CURRENT_LIST_DIR}/MinizipSource.cmake)
else()
  find_package(ZLIB REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
  add_library(minizip::unzip INTERFACE IMPORTED)
  target_link_libraries(minizip::unzip INTERFACE PkgConfig::MINIZIP ZLIB::ZLIB)
endif()
