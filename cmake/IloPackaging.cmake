# Installation of the documents and packaging with CPack: a Debian package
# and a .tar.gz on Linux, a .zip on Windows.

set(ILO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/iloczynek)

if(WIN32)
  # The zip unpacks into one folder: the programs, README, LICENSE and the
  # sample message files.
  install(FILES README.md LICENSE DESTINATION .)
  install(FILES examples/kpoz.txt examples/kneg.txt DESTINATION examples)
else()
  install(FILES README.md LICENSE DESTINATION ${ILO_DOC_DIR})
  install(FILES examples/kpoz.txt examples/kneg.txt
          DESTINATION ${ILO_DOC_DIR}/examples)

  # One manual page for all programs; each program's name is a link page.
  install(FILES man/iloczynek.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  foreach(program ${ILO_PROGRAMS})
    set(link ${PROJECT_BINARY_DIR}/man/${program}.6)
    file(WRITE ${link} ".so man6/iloczynek.6\n")
    install(FILES ${link} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  endforeach()
endif()

set(CPACK_PACKAGE_NAME iloczynek)
set(CPACK_PACKAGE_VENDOR "Iloczynek")
set(CPACK_PACKAGE_CONTACT "Iloczynek maintainers <maintainers@iloczynek.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Nine small console programs, editions of one drill for the multiplication
table. Each asks for the product of two factors drawn at random and types its
verdict slowly onto the terminal. The dialogue is Polish, in plain ASCII.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The run-time libraries the programs link against, found by
  # dpkg-shlibdeps where it is installed (package dpkg-dev).
  find_program(ILO_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(ILO_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 5.2)")
  endif()
endif()

include(CPack)
