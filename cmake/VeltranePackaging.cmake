# `cpack -G DEB` settings: one package, veltrane, whose dependencies dpkg-shlibdeps reads from
# the installed programs. Installing it runs nothing of ours.
set(CPACK_PACKAGE_NAME veltrane)
set(CPACK_PACKAGE_VENDOR "The Veltrane developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converter of Ogg Opus recordings to 16 kHz WAV files")
set(CPACK_PACKAGE_CONTACT "Veltrane developers <developers@veltrane.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian ships programs without symbols.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no binary names but the window needs at run time: Qt's X11 and Wayland platform plugins,
# loaded by name when the program starts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The synopsis line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the long part.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Veltrane turns Ogg Opus recordings (voice notes, meetings, podcasts) into
16-bit WAV files at 16 kHz, the form that speech-recognition and audio tools
want: drop files on its window and it converts them one after another.
.
The package also holds ravelin, the full Ogg Opus decoder behind the window,
for use on the command line: WAV or raw PCM output, 16-bit or floating-point
samples, any rate, or playback on the sound device.")

include(CPack)
