# What the command line takes from the system on Linux: SHA-256 from nettle and the
# terminal's capabilities from terminfo. The Windows builds use CryptoAPI and the console.
if(NOT WIN32)
    find_path(REPAIRVELD_NETTLE_INCLUDE nettle/sha2.h REQUIRED)
    find_library(REPAIRVELD_NETTLE_LIBRARY nettle REQUIRED)
    find_path(REPAIRVELD_TERMINFO_INCLUDE term.h REQUIRED)
    find_library(REPAIRVELD_TERMINFO_LIBRARY tinfo REQUIRED)
endif()
