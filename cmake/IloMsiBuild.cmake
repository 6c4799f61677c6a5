# Builds the MSI package from its source (the iloczynek.wxs that
# cmake/IloMsi.cmake writes) and an installation of the Windows build:
#
#   cmake -DWXS=<iloczynek.wxs> -DSTAGE=<installation folder>
#         -DVERSION=<x.y.z> -DOUT=<package.msi> [-DFILES=<names>]
#         [-DWIXL=wixl] [-DMSIBUILD=msibuild] -P IloMsiBuild.cmake
#
# FILES, a list, is what the installation must hold, no more and no less.
# The CI's test builds an older package (VERSION 9.9.9) this way.
#
# The Start menu's names have Polish letters, and the package keeps its
# texts in code page 1250. wixl converts its UTF-8 source to the code page
# that WINDOWS_LANGUAGE names (Polish: 1250) but leaves the database's code
# page unset, which would mean whatever code page the installing machine
# has; msibuild then sets it to 1250 (the table _ForceCodepage), rewriting
# the texts as the same characters. A character that code page 1250 lacks
# fails the build here, before wixl, which would crash on it.

foreach(variable WXS STAGE VERSION OUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "IloMsiBuild.cmake: give -D${variable}=...")
  endif()
endforeach()
if(NOT WIXL)
  set(WIXL wixl)
endif()
if(NOT MSIBUILD)
  set(MSIBUILD msibuild)
endif()

if(DEFINED FILES)
  file(GLOB staged RELATIVE ${STAGE} ${STAGE}/*)
  list(SORT staged)
  set(expected ${FILES})
  list(SORT expected)
  if(NOT staged STREQUAL expected)
    message(FATAL_ERROR "The installation in ${STAGE} holds\n  ${staged}\n"
            "but the MSI package lists\n  ${expected}\n"
            "(cmake/IloMsi.cmake lists the package's files).")
  endif()
endif()

execute_process(COMMAND iconv -f UTF-8 -t CP1250 ${WXS}
                OUTPUT_QUIET ERROR_VARIABLE error RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${WXS} holds a character that code page 1250 "
          "lacks (the Start menu's names come from editions/programs.tsv): "
          "${error}")
endif()

get_filename_component(OUT ${OUT} ABSOLUTE)
get_filename_component(out_dir ${OUT} DIRECTORY)
set(work ${OUT}.work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work} ${out_dir})
# wixl finds each File's Source in its working folder.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env WINDOWS_LANGUAGE=pl
          ${WIXL} -a x64 -D Version=${VERSION} -o ${work}/package.msi ${WXS}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wixl failed (${result})")
endif()
file(WRITE ${work}/_ForceCodepage.idt "\r\n\r\n1250\t_ForceCodepage\r\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env WINDOWS_LANGUAGE=pl
          ${MSIBUILD} ${work}/package.msi -i ${work}/_ForceCodepage.idt
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "msibuild failed to set the code page (${result})")
endif()
file(RENAME ${work}/package.msi ${OUT})
file(REMOVE_RECURSE ${work})
