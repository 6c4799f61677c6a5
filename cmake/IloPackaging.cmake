# Installation of the documents and packaging with CPack: a .tar.gz on
# Linux, a .zip on Windows (and an MSI package, cmake/IloMsi.cmake). The
# Debian package is built from debian/.

set(ILO_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/iloczynek)
# The pictures the teachers' guide (README.pl.md) shows.
set(ILO_GUIDE_PICTURES
    web/screenshots/widok-klasy.png web/screenshots/zestaw-link.png
    web/screenshots/uczniowie-dzialania.png web/screenshots/karta-pracy.png
    web/screenshots/ocena-opisowa.png web/screenshots/dyplom.png)
# A packaging that compresses the installed READMEs (Debian's gzip) names
# the suffix it adds, so that the manual pages name the files it ships.
set(ILO_DOC_SUFFIX "" CACHE STRING
    "Suffix that packaging adds to the installed READMEs, such as .gz")

# The manual pages name where this installation keeps its documents.
if(WIN32)
  set(ILO_WINDOWS 1)
  set(ILO_DOC_DIR_FULL "the folder of the programs")
  set(ILO_GUIDE_NAME "poradnik.html")
  set(ILO_README_NAME "README.txt")
  set(ILO_DOC_DIR_FULL_PL "folderze programów")
else()
  set(ILO_WINDOWS 0)
  if(IS_ABSOLUTE "${ILO_DOC_DIR}")
    set(ILO_DOC_DIR_FULL "${ILO_DOC_DIR}")
  else()
    set(ILO_DOC_DIR_FULL "${CMAKE_INSTALL_PREFIX}/${ILO_DOC_DIR}")
  endif()
  set(ILO_EXAMPLES_DIR "${ILO_DOC_DIR_FULL}/examples")
  # Where the command iloczynek takes the samples from (launcher/).
  set(ILO_SAMPLES_DIR_FULL "${CMAKE_INSTALL_FULL_DATADIR}/iloczynek")
  set(ILO_GUIDE_NAME "README.pl.md${ILO_DOC_SUFFIX}")
  set(ILO_README_NAME "README.md${ILO_DOC_SUFFIX}")
  set(ILO_DOC_DIR_FULL_PL "${ILO_DOC_DIR_FULL}")
endif()
# In the build tree every program's name is a whole copy of the page, so
# that "man -l build/.../man/ilo_10.6" shows it as it is; the installation
# has link pages instead (below).
foreach(language "" pl/)
  foreach(page iloczynek ${ILO_PROGRAMS})
    configure_file(man/${language}iloczynek.6.in
                   ${PROJECT_BINARY_DIR}/man/${language}${page}.6 @ONLY)
  endforeach()
endforeach()

if(WIN32)
  # The zip unpacks into one folder: the programs, the sample message files
  # beside them (where a double-clicked program looks for them) and
  # documents that a double-click opens: text files with CR LF line ends,
  # the short Polish guide CZYTAJ.txt first among them, an English read-me
  # for Windows users (not the project's README.md), the guide for
  # teachers and the manual pages rendered as HTML under names of their own
  # (the web page is iloczynek.html).
  find_program(ILO_GROFF groff REQUIRED)
  find_program(ILO_CMARK cmark-gfm REQUIRED)
  set(text_files
      doc/CZYTAJ.txt CZYTAJ.txt ON
      doc/README-windows.txt README.txt ""
      LICENSE LICENSE.txt "")
  set(zip_docs)
  while(text_files)
    list(POP_FRONT text_files source target bom)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/doc/${target}
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${source}
              -DOUT=${PROJECT_BINARY_DIR}/doc/${target} -DBOM=${bom}
              -P ${PROJECT_SOURCE_DIR}/cmake/IloTextFile.cmake
      DEPENDS ${source} cmake/IloTextFile.cmake
      COMMENT "Writing ${target} with CR LF line ends" VERBATIM)
    list(APPEND zip_docs ${PROJECT_BINARY_DIR}/doc/${target})
  endwhile()
  # The installed copy's CZYTAJ.txt (the MSI package, cmake/IloMsi.cmake):
  # the same guide for a copy in Program Files, whose pupils' files are in
  # Documents\Iloczynek.
  set(ILO_MSI_CZYTAJ ${PROJECT_BINARY_DIR}/doc/msi/CZYTAJ.txt)
  add_custom_command(
    OUTPUT ${ILO_MSI_CZYTAJ}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/doc/CZYTAJ-msi.txt
            -DOUT=${ILO_MSI_CZYTAJ} -DBOM=ON
            -P ${PROJECT_SOURCE_DIR}/cmake/IloTextFile.cmake
    DEPENDS doc/CZYTAJ-msi.txt cmake/IloTextFile.cmake
    COMMENT "Writing the installed copy's CZYTAJ.txt with CR LF line ends"
    VERBATIM)
  # The guide with its pictures inside, so that it reads as it does on the
  # project's page.
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/doc/poradnik.html
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.pl.md
            -DOUT=${PROJECT_BINARY_DIR}/doc/poradnik.html -DCMARK=${ILO_CMARK}
            -P ${PROJECT_SOURCE_DIR}/cmake/IloGuideHtml.cmake
    DEPENDS README.pl.md cmake/IloGuideHtml.cmake ${ILO_GUIDE_PICTURES}
    COMMENT "Rendering README.pl.md as poradnik.html" VERBATIM)
  list(APPEND zip_docs ${PROJECT_BINARY_DIR}/doc/poradnik.html)
  foreach(page iloczynek.6:manual.html pl/iloczynek.6:podrecznik.html)
    string(REPLACE ":" ";" page ${page})
    list(GET page 0 source)
    list(GET page 1 target)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/doc/${target}
      # In a UTF-8 locale groff finds the glyphs of the Polish letters.
      COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8
              ${ILO_GROFF} -k -mandoc -Thtml -ww
              ${PROJECT_SOURCE_DIR}/man/html-image-pass.tmac
              ${PROJECT_BINARY_DIR}/man/${source}
              > ${PROJECT_BINARY_DIR}/doc/${target}
      DEPENDS ${PROJECT_BINARY_DIR}/man/${source} man/html-image-pass.tmac
      COMMENT "Rendering the manual page ${source} as ${target}")
    list(APPEND zip_docs ${PROJECT_BINARY_DIR}/doc/${target})
  endforeach()
  add_custom_target(ilo_zip_docs ALL DEPENDS ${zip_docs} ${ILO_MSI_CZYTAJ})
  install(FILES ${zip_docs} DESTINATION .)
  install(FILES examples/kpoz.txt examples/kneg.txt DESTINATION .)
else()
  install(FILES README.md README.pl.md LICENSE DESTINATION ${ILO_DOC_DIR})
  # The pictures the guide shows, where its links lead from the guide.
  install(FILES ${ILO_GUIDE_PICTURES}
          DESTINATION ${ILO_DOC_DIR}/web/screenshots)
  install(FILES examples/kpoz.txt examples/kneg.txt
          DESTINATION ${ILO_DOC_DIR}/examples)

  # One manual page for all programs, in English and in Polish; each
  # program's name is a link page.
  foreach(language "" pl/)
    install(FILES ${PROJECT_BINARY_DIR}/man/${language}iloczynek.6
            DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}man6)
    foreach(program ${ILO_PROGRAMS})
      set(link ${PROJECT_BINARY_DIR}/man-links/${language}${program}.6)
      file(WRITE ${link} ".so man6/iloczynek.6\n")
      install(FILES ${link} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}man6)
    endforeach()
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
  set(CPACK_GENERATOR TGZ)
endif()

include(CPack)

if(WIN32)
  # The MSI package: the zip's files and the Start menu's launcher.
  include(${PROJECT_SOURCE_DIR}/cmake/IloMsi.cmake)
endif()
