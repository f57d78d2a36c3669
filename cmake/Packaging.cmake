# The Debian package (make package): everything `cmake --install` puts under the prefix, with
# dependencies computed from the binaries by dpkg-shlibdeps.
set(LCDTEST_PACKAGE_MAINTAINER "lcdtest developers <lcdtest@localhost>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lcdtest)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LCDTEST_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test character LCD modules wired to the parallel port")
# The long description below the summary; CPack indents it and marks the empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "lcdtest is a window for people who build and repair devices with character
LCD modules of the HD44780 family wired to a PC's parallel (LPT) port: pick a
module in a list, see its picture, and play the module's test script to the
port. A virtual display beside it shows what the glass should show, with or
without a port, and steps through the script line by line with the timing
warnings of the controller's data sheet. Everything it knows about modules
comes from one ZIP archive; a sample library is included.

lcdtool, the command-line companion, traces scripts and shows their result on
the virtual display without hardware, checks whole module libraries, probes the
port, plays scripts and reads module libraries.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, so dpkg-shlibdeps cannot see it: the window needs a platform plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The window's specified fonts; without them it falls back to the desktop's. xdg-open opens the
# About panel's links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
