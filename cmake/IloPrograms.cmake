# Reads the table of the programs (editions/programs.tsv) and makes from it
# what C++ cannot read itself:
#
#   ILO_PROGRAMS                  the console programs' names, in the
#                                 table's order
#   ILO_PAGE_PROGRAMS             the names of the drills only the web page
#                                 runs
#   ILO_PROGRAM_<name>_<FIELD>    EDITION, BUILD (empty for none), ENTRY,
#                                 QUIT, ROUTINE, AGAIN, CONSOLE, TITLE,
#                                 ABOUT, FILES (a list), VERDICTS,
#                                 CORRECTION, SUMMARY, LEVEL, SOURCE (the
#                                 routine's folder, ilo_06), BUILDS (the
#                                 enum of the builds, empty for none), ENUM
#                                 (kIlo06c, kPractice)
#   ILO_MAN_NAMES                 the console programs for the manual
#                                 pages' NAME line: "ilo_04, ilo_05b, ..."
#   ILO_MAN_SYNOPSIS              their SYNOPSIS lines, the builds of one
#                                 routine on one line
#   <binary dir>/generated/editions/program_table.h     the facts, and the
#                                                       Program enum
#   <binary dir>/generated/editions/main_routines.h     the main routines'
#                                                       declarations and the
#                                                       enums of the builds
#   <binary dir>/generated/editions/program_routines.h  each program's main
#                                                       routine, by Program
#   <binary dir>/generated/editions/<name>_main.cc      each console
#                                                       program's main()
#   <binary dir>/generated/testkit/program_dialogues.h  what the tests
#                                                       expect of each
#                                                       console program's
#                                                       dialogue
#   <binary dir>/programs.txt                           the console programs'
#                                                       names, a line each
#   <binary dir>/program_quits.tsv                      each console program
#                                                       and the input that
#                                                       quits it at once
#                                                       (printf format)
#   <binary dir>/programs.json                          the table for
#                                                       JavaScript (the page
#                                                       and its tests)
#
# In script mode (cmake -P) set PROJECT_BINARY_DIR before including this
# file: the files land under it.

set(ILO_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)

# "typed-unguarded" -> "TypedUnguarded": a table word as the part of a C++
# enumerator after its k.
function(ilo_camel_case word out)
  string(REPLACE "-" ";" parts "${word}")
  set(result "")
  foreach(part IN LISTS parts)
    string(SUBSTRING ${part} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${part} 1 -1 rest)
    string(APPEND result "${first}${rest}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# yes -> true, no -> false.
function(ilo_yes_as_bool value out)
  if(value STREQUAL "yes")
    set(${out} true PARENT_SCOPE)
  else()
    set(${out} false PARENT_SCOPE)
  endif()
endfunction()

function(ilo_read_program_table table)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  endif()
  file(STRINGS ${table} lines ENCODING UTF-8)
  set(fields_named name edition build entry quit routine again console title
                   about files verdicts correction summary level source builds)
  list(LENGTH fields_named field_count)
  set(programs)
  set(page_programs)
  set(enum "")
  set(facts "")
  set(routines "")
  set(json "")
  set(dialogues "")
  set(quits "")
  set(declared)         # the routines declared so far
  set(declarations "")
  set(build_enums)      # the enums of builds, each with its letters in
                        # ILO_BUILD_LETTERS_<enum>
  set(synopsis_groups)  # a routine's folder per SYNOPSIS line
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(LENGTH fields count)
    if(NOT count EQUAL field_count)
      message(FATAL_ERROR "${table}: not ${field_count} fields: ${line}")
    endif()
    foreach(field IN LISTS fields_named)
      list(POP_FRONT fields ${field})
    endforeach()
    if(name IN_LIST programs OR name IN_LIST page_programs)
      message(FATAL_ERROR "${table}: ${name}: a second row of that name")
    endif()
    if(NOT entry MATCHES "^(number|line)$")
      message(FATAL_ERROR "${table}: ${name}: entry is number or line")
    endif()
    foreach(flag again console summary level)
      if(NOT ${flag} MATCHES "^(yes|no)$")
        message(FATAL_ERROR "${table}: ${name}: ${flag} is yes or no")
      endif()
    endforeach()
    if(NOT verdicts MATCHES "^(fixed|tables|files)$")
      message(FATAL_ERROR
        "${table}: ${name}: verdicts is fixed, tables or files")
    endif()
    if(NOT correction MATCHES "^(none|plain-before|typed-unguarded|typed)$")
      message(FATAL_ERROR "${table}: ${name}: correction is none, "
              "plain-before, typed-unguarded or typed")
    endif()
    if(NOT source MATCHES "^[a-z][a-z0-9_]*$")
      message(FATAL_ERROR "${table}: ${name}: source is a folder's name")
    endif()
    if(NOT routine MATCHES "^[A-Z][A-Za-z0-9]*$")
      message(FATAL_ERROR "${table}: ${name}: routine is a C++ name")
    endif()
    if(files STREQUAL "-")
      set(files "")
    else()
      string(REPLACE "," ";" files "${files}")
      foreach(file IN LISTS files)
        if(NOT file MATCHES "^[a-z0-9_]+\\.txt$")
          message(FATAL_ERROR "${table}: ${name}: files: ${file}")
        endif()
      endforeach()
    endif()
    if(builds STREQUAL "-")
      set(builds "")
    endif()
    if(build STREQUAL "-")
      set(build "")
    endif()
    # A build's letter goes with the enum of its routine's builds.
    if(build STREQUAL "" AND NOT builds STREQUAL "")
      message(FATAL_ERROR "${table}: ${name}: builds ${builds} but no build")
    endif()
    if(NOT build STREQUAL "" AND NOT builds MATCHES "^[A-Z][A-Za-z0-9]*$")
      message(FATAL_ERROR
        "${table}: ${name}: a build needs the enum of the builds")
    endif()
    if(build STREQUAL "")
      set(call "ilo::${routine}")
      set(declaration "int ${routine}(Platform& platform);")
    else()
      if(NOT build MATCHES "^[a-z]$")
        message(FATAL_ERROR "${table}: ${name}: build is one small letter")
      endif()
      string(TOUPPER ${build} letter)
      set(call "[](ilo::Platform& platform) { return ilo::${routine}(platform, ilo::${builds}::k${letter}); }")
      set(declaration "int ${routine}(Platform& platform, ${builds} build);")
      if(NOT builds IN_LIST build_enums)
        list(APPEND build_enums ${builds})
        set(ILO_BUILD_LETTERS_${builds})
      endif()
      list(APPEND ILO_BUILD_LETTERS_${builds} k${letter})
    endif()
    if(routine IN_LIST declared)
      if(NOT ILO_DECLARED_${routine} STREQUAL declaration)
        message(FATAL_ERROR "${table}: ${name}: ${routine} is taken by a "
                "program with other builds")
      endif()
    else()
      list(APPEND declared ${routine})
      set(ILO_DECLARED_${routine} "${declaration}")
      string(APPEND declarations "${declaration}\n")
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
      ilo_camel_case(${name} enumerator)
      set(enumerator "k${enumerator}")
    endif()
    ilo_camel_case(${entry} entry_enumerator)
    if(console STREQUAL "yes")
      list(APPEND programs ${name})
    else()
      list(APPEND page_programs ${name})
    endif()
    foreach(field EDITION BUILD ENTRY QUIT ROUTINE AGAIN CONSOLE TITLE ABOUT
                  FILES VERDICTS CORRECTION SUMMARY LEVEL SOURCE BUILDS)
      string(TOLOWER ${field} variable)
      set(ILO_PROGRAM_${name}_${field} "${${variable}}" PARENT_SCOPE)
    endforeach()
    set(ILO_PROGRAM_${name}_ENUM ${enumerator} PARENT_SCOPE)
    # DIR, the routine's folder, under its older name.
    set(ILO_PROGRAM_${name}_DIR ${source} PARENT_SCOPE)
    string(APPEND enum "  ${enumerator},\n")
    ilo_yes_as_bool(${console} console_cc)
    ilo_yes_as_bool(${again} again_cc)
    list(JOIN files " " files_cc)
    string(APPEND facts "    {\"${name}\", \"${edition}\", \"${build}\", "
           "EntryStyle::k${entry_enumerator}, \"${quit}\", ${again_cc}, "
           "${console_cc},\n     \"${files_cc}\",\n"
           "     \"${about}\"},\n")
    string(APPEND routines "    ${call},\n")
    if(NOT json STREQUAL "")
      string(APPEND json ",\n")
    endif()
    list(LENGTH programs number)
    list(LENGTH page_programs page_number)
    math(EXPR number "${number} + ${page_number} - 1")
    string(APPEND json "  {\"number\": ${number}, \"name\": \"${name}\", "
           "\"edition\": \"${edition}\", \"build\": \"${build}\", "
           "\"entry\": \"${entry}\", \"quit\": \"${quit}\", "
           "\"again\": ${again_cc}, \"console\": ${console_cc}, "
           "\"title\": \"${title}\", "
           "\"about\": \"${about}\"}")
    if(console STREQUAL "no")
      continue()
    endif()
    ilo_camel_case(${verdicts} verdicts_enumerator)
    ilo_camel_case(${correction} correction_enumerator)
    ilo_yes_as_bool(${summary} summary_cc)
    ilo_yes_as_bool(${level} level_cc)
    string(APPEND dialogues "    {Program::${enumerator}, "
           "Verdicts::k${verdicts_enumerator}, "
           "CorrectionStyle::k${correction_enumerator}, ${again_cc}, "
           "${summary_cc}, ${level_cc}},\n")
    set(quit_input "${quit}\\r\\n")
    if(level STREQUAL "yes")
      set(quit_input "1\\r\\n${quit_input}")
    endif()
    string(APPEND quits "${name}\t${quit_input}\n")
    if(NOT source IN_LIST synopsis_groups)
      list(APPEND synopsis_groups ${source})
      set(ILO_SYNOPSIS_${source})
    endif()
    list(APPEND ILO_SYNOPSIS_${source} ${name})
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
  bool again;                // a missed pair is asked again
  bool console;              // a console program; else the page's alone
  std::string_view files;    // the files it uses, separated by blanks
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

  set(build_enum_lines "")
  foreach(builds IN LISTS build_enums)
    list(JOIN ILO_BUILD_LETTERS_${builds} ", " letters)
    string(APPEND build_enum_lines
           "// The builds of one edition, for its routine.\n"
           "enum class ${builds} { ${letters} };\n")
  endforeach()
  file(CONFIGURE OUTPUT ${ILO_GENERATED_DIR}/editions/main_routines.h
       CONTENT [[
// The programs' main routines, made by the build from editions/programs.tsv
// (its routine and builds columns): edit that. Each runs one whole drill
// over the platform it is given and returns the process's exit status; a
// routine shared by the builds of an edition takes the build.

#ifndef ILOCZYNEK_EDITIONS_MAIN_ROUTINES_H_
#define ILOCZYNEK_EDITIONS_MAIN_ROUTINES_H_

#include "platform/platform.h"

namespace ilo {

@build_enum_lines@
@declarations@
}  // namespace ilo

#endif  // ILOCZYNEK_EDITIONS_MAIN_ROUTINES_H_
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

  file(CONFIGURE OUTPUT ${ILO_GENERATED_DIR}/testkit/program_dialogues.h
       CONTENT [[
// What the tests expect of each console program's dialogue, made by the
// build from editions/programs.tsv (its again, verdicts, correction,
// summary and level columns): edit that.

#ifndef ILOCZYNEK_TESTKIT_PROGRAM_DIALOGUES_H_
#define ILOCZYNEK_TESTKIT_PROGRAM_DIALOGUES_H_

#include <array>

#include "editions/program_table.h"
#include "testkit/edition_test_util.h"

namespace ilo::testing {

struct Dialogue {
  Program program;
  Verdicts verdicts;
  CorrectionStyle correction;
  bool repeat_on_wrong;
  bool summary;
  bool level;
};

// In the order of the Program enum.
inline constexpr std::array<Dialogue, kConsoleProgramCount> kDialogues = {{
@dialogues@}};

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_PROGRAM_DIALOGUES_H_
]] @ONLY)

  # The manual pages' lists: "ilo_04, ilo_05b, ..." and a SYNOPSIS line per
  # routine, its builds side by side.
  list(JOIN programs ", " man_names)
  set(man_synopsis "")
  foreach(group IN LISTS synopsis_groups)
    list(LENGTH ILO_SYNOPSIS_${group} size)
    if(size EQUAL 1)
      string(APPEND man_synopsis ".B ${ILO_SYNOPSIS_${group}}\n.br\n")
    else()
      list(JOIN ILO_SYNOPSIS_${group} " \" | \" " side_by_side)
      string(APPEND man_synopsis ".BR ${side_by_side}\n.br\n")
    endif()
  endforeach()
  string(REGEX REPLACE "\n\\.br\n$" "" man_synopsis "${man_synopsis}")
  set(ILO_MAN_NAMES "${man_names}" PARENT_SCOPE)
  set(ILO_MAN_SYNOPSIS "${man_synopsis}" PARENT_SCOPE)

  list(JOIN programs "\n" program_lines)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/programs.txt
       CONTENT "${program_lines}\n" @ONLY)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/program_quits.tsv
       CONTENT "${quits}" @ONLY)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/programs.json
       CONTENT "[\n${json}\n]\n" @ONLY)
  set(ILO_PROGRAMS ${programs} PARENT_SCOPE)
  set(ILO_PAGE_PROGRAMS ${page_programs} PARENT_SCOPE)
endfunction()
