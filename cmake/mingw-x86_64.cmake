# Cross-compiling the Windows programs for x86-64 with Debian's mingw-w64.
# The programs people get are the 32-bit ones (mingw-i686.cmake); this build
# compiles the same sources for 64-bit Windows, which keeps handle and
# message-parameter sizes honest and lets the tests run under 64-bit Wine
# where 32-bit programs cannot run.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
