# Checks that what names the programs follows their table
# (editions/programs.tsv), and that a new row is all the build's lists need.
#
#   cmake -DSOURCE_DIR=<source tree> -DSCRATCH_DIR=<empty folder>
#         -P cmake/IloProgramLists.cmake
#
# 1. The lists the build makes (programs.txt, program_quits.tsv,
#    programs.json, the headers, the manual pages' NAME and SYNOPSIS) come
#    from the table; the manual pages keep the markers they are made at.
# 2. The lists written by hand follow it: each manual page has an entry for
#    every console program under EDITIONS (WYDANIA) and for no other, and
#    doc/CZYTAJ.txt (and doc/CZYTAJ-msi.txt, the installed copy's) names the
#    first and the last console program and their number.
# 3. A copy of the table with extra rows (a program of one routine, and two
#    builds of a new edition; names the table does not use) makes every
#    generated list with the new programs in it.
# Prints every mismatch and fails if there is one.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT SCRATCH_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -P "
          "${CMAKE_CURRENT_LIST_FILE}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/IloPrograms.cmake)

set(failures 0)
function(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR failures "${failures} + 1")
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# Reads `table` as the build does, with its files under `dir`.
macro(read_table table dir)
  file(REMOVE_RECURSE ${dir})
  set(PROJECT_BINARY_DIR ${dir})
  set(ILO_GENERATED_DIR ${dir}/generated)
  ilo_read_program_table(${table})
endmacro()

# --- 1 and 2: the table as it is ---------------------------------------------

set(table ${SOURCE_DIR}/editions/programs.tsv)
read_table(${table} ${SCRATCH_DIR}/table)
list(LENGTH ILO_PROGRAMS count)
if(count LESS 2)
  fail("${table}: fewer than two console programs")
endif()

foreach(page man/iloczynek.6.in man/pl/iloczynek.6.in)
  file(STRINGS ${SOURCE_DIR}/${page} lines ENCODING UTF-8)
  # The manual pages' program list is made at these markers.
  foreach(marker "^iloczynek, @ILO_MAN_NAMES@ " "^@ILO_MAN_SYNOPSIS@$")
    set(found ${lines})
    list(FILTER found INCLUDE REGEX "${marker}")
    if(NOT found)
      fail("${page}: no line matching ${marker}")
    endif()
  endforeach()
  # The entries under EDITIONS (WYDANIA): ".TP" and ".B <program>".
  set(in_editions FALSE)
  set(previous "")
  set(entries)
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\.SH ")
      if(line MATCHES "^\\.SH (EDITIONS|WYDANIA)$")
        set(in_editions TRUE)
      else()
        set(in_editions FALSE)
      endif()
    elseif(in_editions AND previous STREQUAL ".TP"
           AND line MATCHES "^\\.B ([a-z0-9_]+)$")
      list(APPEND entries ${CMAKE_MATCH_1})
    endif()
    set(previous "${line}")
  endforeach()
  if(NOT entries STREQUAL ILO_PROGRAMS)
    fail("${page}: the editions described (${entries}) are not the console programs of the table (${ILO_PROGRAMS})")
  endif()
endforeach()

# CZYTAJ.txt: "- <first>.exe … <last>.exe – <their number in words> programów".
set(polish_numbers dwa trzy cztery pięć sześć siedem osiem dziewięć dziesięć
    jedenaście dwanaście trzynaście czternaście piętnaście szesnaście
    siedemnaście osiemnaście dziewiętnaście dwadzieścia)
list(GET ILO_PROGRAMS 0 first)
list(GET ILO_PROGRAMS -1 last)
math(EXPR index "${count} - 2")
list(LENGTH polish_numbers known)
if(index LESS known)
  list(GET polish_numbers ${index} number)
else()
  set(number "${count}")
endif()
set(expected "- ${first}.exe … ${last}.exe – ${number} programów")
foreach(czytaj doc/CZYTAJ.txt doc/CZYTAJ-msi.txt)
  file(STRINGS ${SOURCE_DIR}/${czytaj} guide ENCODING UTF-8)
  set(list_lines ${guide})
  list(FILTER list_lines INCLUDE REGEX
       "^- [a-z0-9_]+\\.exe … [a-z0-9_]+\\.exe – ")
  list(LENGTH list_lines found)
  if(NOT found EQUAL 1)
    fail("${czytaj}: ${found} lines list the programs; one should read \"${expected}\"")
  else()
    string(FIND "${list_lines}" "${expected}" at)
    if(NOT at EQUAL 0)
      fail("${czytaj}: \"${list_lines}\" does not begin with \"${expected}\"")
    endif()
  endif()
endforeach()

# --- 3: a copy of the table with three more programs -----------------------

file(READ ${table} text ENCODING UTF-8)
# The new console programs go before the first page-only drill.
set(rows
  "ilo_97\t97.0\t-\tline\tkoniec\tIlo97Main\tyes\tyes\tNinety-seven\tAbout.\t-\ttables\ttyped\tyes\tno\tilo_97\t-\n"
  "ilo_98a\t98.0\ta\tnumber\t-1\tIlo98Main\tno\tyes\tNinety-eight a\tAbout.\traport.txt\tfixed\tnone\tno\tyes\tilo_98\tBuild98\n"
  "ilo_98b\t98.0\tb\tnumber\t-1\tIlo98Main\tno\tyes\tNinety-eight b\tAbout.\t-\tfixed\tplain-before\tno\tno\tilo_98\tBuild98\n")
string(JOIN "" rows ${rows})
if(NOT ILO_PAGE_PROGRAMS)
  string(APPEND text "${rows}")
else()
  list(GET ILO_PAGE_PROGRAMS 0 page_first)
  string(FIND "${text}" "\n${page_first}\t" at)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${text}" 0 ${at} before)
  string(SUBSTRING "${text}" ${at} -1 after)
  set(text "${before}${rows}${after}")
endif()
set(extra ${SCRATCH_DIR}/extra)
file(WRITE ${SCRATCH_DIR}/programs.tsv "${text}")
set(before_programs ${ILO_PROGRAMS})
read_table(${SCRATCH_DIR}/programs.tsv ${extra})

set(new ilo_97 ilo_98a ilo_98b)
set(expected_programs ${before_programs} ${new})
if(NOT ILO_PROGRAMS STREQUAL expected_programs)
  fail("extra rows: ILO_PROGRAMS is ${ILO_PROGRAMS}")
endif()
# <file> <text it must hold (no semicolon: the pairs are a list)>...
set(checks
  "programs.txt" "ilo_97\nilo_98a\nilo_98b\n"
  "program_quits.tsv" "ilo_97\tkoniec\\r\\n\nilo_98a\t1\\r\\n-1\\r\\n\nilo_98b\t-1\\r\\n\n"
  "programs.json" "\"name\": \"ilo_98b\""
  "generated/editions/program_table.h" "  kIlo98b,\n"
  "generated/editions/program_table.h" "\"ilo_98a\", \"98.0\", \"a\", EntryStyle::kNumber, \"-1\", false, true,\n     \"raport.txt\""
  "generated/editions/main_routines.h" "enum class Build98 { kA, kB }"
  "generated/editions/main_routines.h" "enum class Build6 { kA, kB, kC, kD }"
  "generated/editions/main_routines.h" "int Ilo97Main(Platform& platform)"
  "generated/editions/main_routines.h" "int Ilo98Main(Platform& platform, Build98 build)"
  "generated/editions/program_routines.h" "ilo::Ilo98Main(platform, ilo::Build98::kB)"
  "generated/editions/ilo_98a_main.cc" "ilo::Program::kIlo98a,"
  "generated/testkit/program_dialogues.h" "{Program::kIlo98a, Verdicts::kFixed, CorrectionStyle::kNone, false, false, true},"
  "generated/testkit/program_dialogues.h" "{Program::kIlo98b, Verdicts::kFixed, CorrectionStyle::kPlainBefore, false, false, false},"
  "generated/testkit/program_dialogues.h" "{Program::kIlo97, Verdicts::kTables, CorrectionStyle::kTyped, true, true, false},")
while(checks)
  list(POP_FRONT checks file wanted)
  if(NOT EXISTS ${extra}/${file})
    fail("extra rows: no ${file}")
    continue()
  endif()
  file(READ ${extra}/${file} made)
  string(FIND "${made}" "${wanted}" at)
  if(at EQUAL -1)
    fail("extra rows: ${file} lacks \"${wanted}\"")
  endif()
endwhile()
if(NOT ILO_MAN_NAMES MATCHES ", ilo_97, ilo_98a, ilo_98b$")
  fail("extra rows: the manual's NAME list is \"${ILO_MAN_NAMES}\"")
endif()
string(FIND "${ILO_MAN_SYNOPSIS}" ".B ilo_97\n.br\n.BR ilo_98a \" | \" ilo_98b"
       at)
if(at EQUAL -1)
  fail("extra rows: the manual's SYNOPSIS is \"${ILO_MAN_SYNOPSIS}\"")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} lists do not follow the program table")
endif()
message(STATUS "the lists follow the program table (${count} console programs)")
