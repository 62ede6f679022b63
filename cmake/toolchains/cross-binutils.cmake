# What every cross build sets the same way once its toolchain file has set _vq_triple (the
# compiler triple): the target's binutils, which the library checks run (nm, objdump, readelf,
# c++filt), and a search root that finds the target's libraries, headers and packages under
# /usr/<triple>, never the host's, while programs still come from the host.

set(CMAKE_AR ${_vq_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_vq_triple}-ranlib CACHE FILEPATH "")
set(CMAKE_NM ${_vq_triple}-nm CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${_vq_triple}-objdump CACHE FILEPATH "")
set(CMAKE_READELF ${_vq_triple}-readelf CACHE FILEPATH "")
set(VQ_CXXFILT ${_vq_triple}-c++filt CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${_vq_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
