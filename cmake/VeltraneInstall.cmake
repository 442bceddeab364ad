# What `cmake --install` puts where: the programs, the desktop entry, the AppStream metainfo, the
# bus's activation file, the icon in the hicolor theme, the manual pages and the licence. Nothing
# here runs a program of ours.
include(GNUInstallDirs)

# Folders made by the install are world-readable whatever the umask, as a package needs them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(VELTRANE_PROGRAMS ravelin)
# The window finds its decoding process beside itself.
if(TARGET veltrane-decoder)
  list(APPEND VELTRANE_PROGRAMS veltrane-decoder)
endif()
if(TARGET veltrane)
  list(APPEND VELTRANE_PROGRAMS veltrane)
endif()
install(TARGETS ${VELTRANE_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (--strip, and the package) also drops the compiler's version notes. The
# build id stays: debuggers match crash dumps to the programs by it.
foreach(program IN LISTS VELTRANE_PROGRAMS)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/veltrane.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# What software centres show: the component's id is reverse-DNS, its launchable the entry above.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.veltrane.veltrane.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The automation service, system-wide: the bus starts the installed program for any user, so an
# installed program writes no registration of its own. Exec= names the program where this install
# puts it, so the file is made when installing (the prefix may be given only then).
if(TARGET veltrane)
  install(CODE "
    set(VELTRANE_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/veltrane\")
    configure_file(\"${PROJECT_SOURCE_DIR}/packaging/Veltrane.Application.service.in\"
      \"${PROJECT_BINARY_DIR}/packaging/Veltrane.Application.service\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\"
      TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
      FILES \"${PROJECT_BINARY_DIR}/packaging/Veltrane.Application.service\")")
  install(FILES ${PROJECT_SOURCE_DIR}/frontend/dbus/resources/Veltrane.IVeltrane.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces)
endif()

set(VELTRANE_ICON_SIZES 16 24 32 48 64 128 256)
install(FILES ${PROJECT_SOURCE_DIR}/frontend/qt/resources/veltrane.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS VELTRANE_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/frontend/qt/resources/icons/veltrane-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME veltrane.png)
endforeach()

# Manual pages and the changelog are installed compressed, without name or time stamp in the
# gzip header, so the same sources give the same package.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
function(veltrane_gzip_file source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP_EXECUTABLE} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()
set(VELTRANE_PACKAGING_OUTPUT ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${VELTRANE_PACKAGING_OUTPUT})
set(VELTRANE_COMPRESSED_FILES ${VELTRANE_PACKAGING_OUTPUT}/changelog.gz)
veltrane_gzip_file(${PROJECT_SOURCE_DIR}/packaging/changelog
  ${VELTRANE_PACKAGING_OUTPUT}/changelog.gz)
# One manual page per installed program.
foreach(program IN LISTS VELTRANE_PROGRAMS)
  veltrane_gzip_file(${PROJECT_SOURCE_DIR}/packaging/${program}.1
    ${VELTRANE_PACKAGING_OUTPUT}/${program}.1.gz)
  list(APPEND VELTRANE_COMPRESSED_FILES ${VELTRANE_PACKAGING_OUTPUT}/${program}.1.gz)
  install(FILES ${VELTRANE_PACKAGING_OUTPUT}/${program}.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(veltrane_packaging_files ALL DEPENDS ${VELTRANE_COMPRESSED_FILES})

# The licence and the history, where Debian looks for them.
set(VELTRANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/veltrane)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${VELTRANE_PACKAGING_OUTPUT}/changelog.gz
  DESTINATION ${VELTRANE_DOC_DIR})
# The package checker's notes belong to the system's own tree only (the Debian package).
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\"
      TYPE FILE RENAME veltrane
      FILES \"${PROJECT_SOURCE_DIR}/packaging/veltrane.lintian-overrides\")
  endif()")
