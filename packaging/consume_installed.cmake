# Script mode: builds and runs the consumer programs (consume.cmake) against libraries that
# are installed already, such as the Debian packages (debian_packages_test.sh).
#
#   cmake -DSETTINGS=<file> -DWORK_DIR=<dir> -DLIBRARIES=<packages> -DPREFIX_LIBDIR=<dir>
#         [-DPREFIX=<prefix>] [-DLOADED_LIBDIR_REGEX=<regex>] -P consume_installed.cmake
#
# SETTINGS gives the compilers and flags; an empty PREFIX means the system's own directories.

cmake_minimum_required(VERSION 3.25)
include("${SETTINGS}")
include("${CMAKE_CURRENT_LIST_DIR}/run_helpers.cmake")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
include("${CMAKE_CURRENT_LIST_DIR}/consume.cmake")
