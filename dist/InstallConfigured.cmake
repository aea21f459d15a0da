# Runs at install time: the launcher entry and the manual page name installed paths, and
# `cmake --install --prefix DIR` chooses the prefix only now. DESTDIR is left out of the paths
# written into the files (file(INSTALL) adds it to where they go).
foreach(var BINDIR DATADIR MANDIR)
  if(IS_ABSOLUTE "${SKYLIFT_${var}}")
    set(full_${var} "${SKYLIFT_${var}}")
  else()
    set(full_${var} "${CMAKE_INSTALL_PREFIX}/${SKYLIFT_${var}}")
  endif()
endforeach()
set(SKYLIFT_INSTALLED_BINARY "${full_BINDIR}/skylift")
set(SKYLIFT_INSTALLED_ASSET_DIR "${full_DATADIR}/skylift")
# The launcher starts the binary by its full path: a fresh ~/.local/bin is often not on the
# session's PATH yet.
if(SKYLIFT_INSTALLED_BINARY MATCHES "[\"'`$\\%]")
  message(FATAL_ERROR "the install path \"${SKYLIFT_INSTALLED_BINARY}\" holds characters a desktop entry cannot start")
endif()
if(SKYLIFT_INSTALLED_BINARY MATCHES "[ \t]")
  set(SKYLIFT_DESKTOP_EXEC "\"${SKYLIFT_INSTALLED_BINARY}\"")
else()
  set(SKYLIFT_DESKTOP_EXEC "${SKYLIFT_INSTALLED_BINARY}")
endif()

set(out "${SKYLIFT_STAGING}")
configure_file("${SKYLIFT_SOURCE}/skylift.desktop.in" "${out}/${SKYLIFT_APP_ID}.desktop" @ONLY)
configure_file("${SKYLIFT_SOURCE}/skylift.metainfo.xml.in" "${out}/${SKYLIFT_APP_ID}.metainfo.xml" @ONLY)
configure_file("${SKYLIFT_SOURCE}/skylift.6.in" "${out}/skylift.6" @ONLY)
file(INSTALL "${out}/${SKYLIFT_APP_ID}.desktop" DESTINATION "${full_DATADIR}/applications")
file(INSTALL "${out}/${SKYLIFT_APP_ID}.metainfo.xml" DESTINATION "${full_DATADIR}/metainfo")
file(INSTALL "${out}/skylift.6" DESTINATION "${full_MANDIR}/man6")
