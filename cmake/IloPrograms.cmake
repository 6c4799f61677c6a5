# Reads the table of the programs (editions/programs.tsv) and makes from it
# what C++ cannot read itself:
#
#   ILO_PROGRAMS                  the console programs' names, in the
#                                 table's order
#   ILO_PAGE_PROGRAMS             the names of the drills only the web page
#                                 runs
#   ILO_PROGRAM_<name>_<FIELD>    EDITION, BUILD (empty for none), ENTRY,
#                                 QUIT, ROUTINE, AGAIN, CONSOLE, TITLE,
#                                 ABOUT, ENUM (kIlo06c, kPractice),
#                                 DIR (the routine's folder, ilo_06)
#   <binary dir>/generated/editions/program_table.h     the facts, and the
#                                                       Program enum
#   <binary dir>/generated/editions/program_routines.h  each program's main
#                                                       routine, by Program
#   <binary dir>/generated/editions/<name>_main.cc      each console
#                                                       program's main()
#   <binary dir>/programs.txt                           the console programs'
#                                                       names, a line each
#   <binary dir>/programs.json                          the table for
#                                                       JavaScript (the page
#                                                       and its tests)

set(ILO_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)

function(ilo_read_program_table table)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} lines ENCODING UTF-8)
  set(programs)
  set(page_programs)
  set(enum "")
  set(facts "")
  set(routines "")
  set(json "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL 10)
      message(FATAL_ERROR "${table}: not 10 fields: ${line}")
    endif()
    list(GET fields 0 name)
    list(GET fields 1 edition)
    list(GET fields 2 build)
    list(GET fields 3 entry)
    list(GET fields 4 quit)
    list(GET fields 5 routine)
    list(GET fields 6 again)
    list(GET fields 7 console)
    list(GET fields 8 title)
    list(GET fields 9 about)
    if(build STREQUAL "-")
      set(build "")
      set(dir ${name})
      set(call "ilo::${routine}")
    else()
      string(REGEX REPLACE "${build}$" "" dir ${name})
      string(TOUPPER ${build} letter)
      set(call "[](ilo::Platform& platform) { return ilo::${routine}(platform, ilo::Build6::k${letter}); }")
    endif()
    if(NOT entry MATCHES "^(number|line)$")
      message(FATAL_ERROR "${table}: ${name}: entry is number or line")
    endif()
    if(NOT again MATCHES "^(yes|no)$")
      message(FATAL_ERROR "${table}: ${name}: again is yes or no")
    endif()
    if(NOT console MATCHES "^(yes|no)$")
      message(FATAL_ERROR "${table}: ${name}: console is yes or no")
    endif()
    # The console programs keep the numbers 0, 1, ... whatever the page
    # alone runs.
    if(console STREQUAL "yes" AND page_programs)
      message(FATAL_ERROR
        "${table}: ${name}: a console program after a page-only one")
    endif()
    # The title goes into a JSON string as it stands.
    if(title MATCHES "[\"\\\\]")
      message(FATAL_ERROR "${table}: ${name}: the title holds a quote or a backslash")
    endif()
    if(name MATCHES "^ilo_")
      string(REGEX REPLACE "^ilo_" "kIlo" enumerator ${name})
    else()
      string(SUBSTRING ${name} 0 1 initial)
      string(TOUPPER ${initial} initial)
      string(SUBSTRING ${name} 1 -1 enumerator)
      set(enumerator "k${initial}${enumerator}")
    endif()
    string(SUBSTRING ${entry} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${entry} 1 -1 rest)
    if(console STREQUAL "yes")
      list(APPEND programs ${name})
    else()
      list(APPEND page_programs ${name})
    endif()
    foreach(field EDITION BUILD ENTRY QUIT ROUTINE AGAIN CONSOLE TITLE ABOUT
                  DIR)
      string(TOLOWER ${field} variable)
      set(ILO_PROGRAM_${name}_${field} "${${variable}}" PARENT_SCOPE)
    endforeach()
    set(ILO_PROGRAM_${name}_ENUM ${enumerator} PARENT_SCOPE)
    string(APPEND enum "  ${enumerator},\n")
    if(console STREQUAL "yes")
      set(console_cc true)
    else()
      set(console_cc false)
    endif()
    string(APPEND facts "    {\"${name}\", \"${edition}\", \"${build}\", "
           "EntryStyle::k${first}${rest}, \"${quit}\", ${console_cc},\n"
           "     \"${about}\"},\n")
    string(APPEND routines "    ${call},\n")
    if(NOT json STREQUAL "")
      string(APPEND json ",\n")
    endif()
    list(LENGTH programs number)
    list(LENGTH page_programs page_number)
    math(EXPR number "${number} + ${page_number} - 1")
    if(again STREQUAL "yes")
      set(again_json true)
    else()
      set(again_json false)
    endif()
    string(APPEND json "  {\"number\": ${number}, \"name\": \"${name}\", "
           "\"edition\": \"${edition}\", \"build\": \"${build}\", "
           "\"entry\": \"${entry}\", \"quit\": \"${quit}\", "
           "\"again\": ${again_json}, \"console\": ${console_cc}, "
           "\"title\": \"${title}\", "
           "\"about\": \"${about}\"}")
    if(console STREQUAL "no")
      continue()
    endif()
    file(CONFIGURE OUTPUT ${ILO_GENERATED_DIR}/editions/${name}_main.cc
         CONTENT [[
// Made by the build from editions/programs.tsv.
#include "editions/command_line.h"
#include "editions/editions.h"

int main(int argc, char** argv) {
  return ilo::ProgramMain(argc, argv, ilo::Program::@enumerator@,
      @call@);
}
]] @ONLY)
  endforeach()
  list(LENGTH programs console_count)
  list(LENGTH page_programs page_count)
  math(EXPR count "${console_count} + ${page_count}")

  file(CONFIGURE OUTPUT ${ILO_GENERATED_DIR}/editions/program_table.h
       CONTENT [[
// The programs, made by the build from editions/programs.tsv: edit that.

#ifndef ILOCZYNEK_EDITIONS_PROGRAM_TABLE_H_
#define ILOCZYNEK_EDITIONS_PROGRAM_TABLE_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace ilo {

enum class Program {
@enum@};

enum class EntryStyle { kNumber, kLine };

struct ProgramFacts {
  std::string_view name;
  std::string_view edition;  // as the banner shows it
  std::string_view build;    // the letter of a build of the edition, or ""
  EntryStyle entry;
  std::string_view quit;     // the entry that ends the drill
  bool console;              // a console program; else the page's alone
  std::string_view about;    // what the edition does (Polish, CR LF inside)
};

// The console programs first, then the drills only the web page runs.
inline constexpr std::array<ProgramFacts, @count@> kPrograms = {{
@facts@}};
inline constexpr std::size_t kConsoleProgramCount = @console_count@;

constexpr const ProgramFacts& FactsOf(Program program) {
  return kPrograms[static_cast<std::size_t>(program)];
}

}  // namespace ilo

#endif  // ILOCZYNEK_EDITIONS_PROGRAM_TABLE_H_
]] @ONLY)

  file(CONFIGURE OUTPUT ${ILO_GENERATED_DIR}/editions/program_routines.h
       CONTENT [[
// The programs' main routines in the order of the Program enum, made by the
// build from editions/programs.tsv. Only for code that runs every program
// (tests, the web page): a program's main() takes its own.

#ifndef ILOCZYNEK_EDITIONS_PROGRAM_ROUTINES_H_
#define ILOCZYNEK_EDITIONS_PROGRAM_ROUTINES_H_

#include <array>
#include <cstddef>

#include "editions/editions.h"
#include "editions/program_table.h"

namespace ilo {

using Routine = int (*)(Platform& platform);

inline constexpr std::array<Routine, @count@> kRoutines = {{
@routines@}};

constexpr Routine RoutineOf(Program program) {
  return kRoutines[static_cast<std::size_t>(program)];
}

}  // namespace ilo

#endif  // ILOCZYNEK_EDITIONS_PROGRAM_ROUTINES_H_
]] @ONLY)

  list(JOIN programs "\n" program_lines)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/programs.txt
       CONTENT "${program_lines}\n" @ONLY)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/programs.json
       CONTENT "[\n${json}\n]\n" @ONLY)
  set(ILO_PROGRAMS ${programs} PARENT_SCOPE)
  set(ILO_PAGE_PROGRAMS ${page_programs} PARENT_SCOPE)
endfunction()
