# minizip's unzip part for the Windows build, compiled from Debian's minizip
# source package. The package is fetched once into the build tree with the
# ordinary Debian client; nothing of it enters the source tree.
set(minizip_root ${CMAKE_BINARY_DIR}/_deps/minizip)
set(minizip_src ${minizip_root}/src)

if(NOT EXISTS ${minizip_src}/unzip.c)
  set(fetch_dir ${minizip_root}/fetch)
  file(REMOVE_RECURSE ${fetch_dir})
  file(MAKE_DIRECTORY ${fetch_dir})
  message(STATUS "Fetching Debian's minizip source package")
  execute_process(COMMAND apt-get source -q minizip
                  WORKING_DIRECTORY ${fetch_dir}
                  RESULT_VARIABLE fetch_result
                  OUTPUT_VARIABLE fetch_output
                  ERROR_VARIABLE fetch_output)
  file(GLOB unpacked LIST_DIRECTORIES true ${fetch_dir}/minizip-*)
  list(FILTER unpacked EXCLUDE REGEX "\\.(dsc|tar\\..*)$")
  if(NOT fetch_result EQUAL 0 OR NOT unpacked)
    message(FATAL_ERROR "apt-get source minizip failed; run scripts/setup.sh as root first\n${fetch_output}")
  endif()
  list(GET unpacked 0 unpacked)
  file(REMOVE_RECURSE ${minizip_src})
  file(RENAME ${unpacked} ${minizip_src})
endif()

# The static libz.a, not the import library of zlib1.dll: the programs must
# run without DLLs beside them.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
add_library(minizip_unzip STATIC ${minizip_src}/unzip.c ${minizip_src}/ioapi.c)
target_include_directories(minizip_unzip SYSTEM PUBLIC ${minizip_root})
target_include_directories(minizip_unzip PRIVATE ${minizip_src})
target_link_libraries(minizip_unzip PUBLIC ZLIB::ZLIB)
# Not our code: build it as its authors do, without our warnings.
target_compile_options(minizip_unzip PRIVATE -w)

# Headers are included as <minizip/unzip.h>, as with Debian's -dev package.
file(MAKE_DIRECTORY ${minizip_root}/minizip)
foreach(header unzip.h ioapi.h)
  configure_file(${minizip_src}/${header} ${minizip_root}/minizip/${header} COPYONLY)
endforeach()
add_library(minizip::unzip ALIAS minizip_unzip)
