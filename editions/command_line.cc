/*
 * Answers an edition's command-line options before its drill may start. ProgramMain makes the
 * platform and passes it to AnswerOptions, which sorts the arguments through ChooseRequest and
 * either writes a text and gives an exit status, or gives none, and then the edition's routine
 * runs on that same platform. The texts are put together from the program's entry in the kPrograms
 * table, and a compile-time check keeps that table's file names in step with the descriptions
 * here.
 */
#include "editions/command_line.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/iloczynek.h"

#ifndef ILO_PROJECT_VERSION
#error "ILO_PROJECT_VERSION must name the project's version"
#endif

namespace ilo {
namespace {

constexpr std::string_view kNumberEntry =
    "Odpowiedz to liczba; liczba -1 konczy cwiczenie.";
constexpr std::string_view kLineEntry =
    "Odpowiedz to cala linia; slowo \"koniec\" konczy cwiczenie.";

// What --help says of each file a program may use (the table's files
// column), in the order it lists them.
struct FileLine {
  std::string_view name;
  std::string_view line;
};
constexpr std::array<FileLine, 3> kFileLines = {{
    {"kpoz.txt", "  kpoz.txt    pochwaly, jedna w linii (czytany, jesli jest)"},
    {"kneg.txt", "  kneg.txt    nagany, jedna w linii (czytany, jesli jest)"},
    {"raport.txt",
     "  raport.txt  podsumowanie ostatniego cwiczenia (zapisywany)"},
}};

// Whether the blank-separated list `files` names `file`.
constexpr bool Names(std::string_view files, std::string_view file) {
  while (!files.empty()) {
    const std::size_t end = files.find(' ');
    // With no blank left, end is npos and substr takes the whole rest, so the last name is
    // compared too. For "kpoz.txt kneg.txt" and "kneg.txt", the first pass drops nine characters
    // and the second matches.
    if (files.substr(0, end) == file) return true;
    if (end == std::string_view::npos) break;
    files.remove_prefix(end + 1);
  }
  return false;
}

// Each name of every program's files has its line, once.
constexpr bool EveryFileIsDescribed() {
  for (const ProgramFacts& facts : kPrograms) {
    std::size_t named = 0;
    for (const FileLine& file : kFileLines) {
      if (Names(facts.files, file.name)) ++named;
    }
    // Counts names as blanks plus one, so the column must part them by single blanks: a doubled or
    // trailing blank counts as one more name and stops the build.
    std::size_t names = facts.files.empty() ? 0 : 1;
    for (const char c : facts.files) {
      if (c == ' ') ++names;
    }
    if (named != names) return false;
  }
  return true;
}
static_assert(EveryFileIsDescribed(),
              "a file in the program table's files column has no line in "
              "kFileLines");

std::string Line(std::string_view text) {
  std::string line(text);
  return line.append(kLineEnd);
}

std::string EditionName(const ProgramFacts& facts) {
  std::string name = "Iloczynek - wersja ";
  name.append(facts.edition);
  // Without this test an edition with an empty build would get a trailing blank in its name.
  if (!facts.build.empty()) name.append(" ").append(facts.build);
  return name;
}

// Where a user of this build finds the manual: the manual pages where they
// are installed, the rendered manual beside the programs on Windows.
std::string ManualLine(const ProgramFacts& facts) {
#if defined(ILO_MANUAL_IN_FOLDER) && ILO_MANUAL_IN_FOLDER
  (void)facts;
  return Line(
      "Podrecznik: podrecznik.html w folderze programu"
      " (po angielsku: manual.html).");
#else
  return Line("Podrecznik: man " + std::string(facts.name));
#endif
}

}  // namespace

std::string HelpText(Program program) {
  const ProgramFacts& facts = FactsOf(program);
  const std::string name(facts.name);
  std::string text = Line("Uzycie: " + name + " [-h | --help | --version]");
  text += kLineEnd;
  text += Line(name + " - " + EditionName(facts) +
               ": cwiczenie tabliczki mnozenia.");
  text += Line("Program losuje dwa czynniki, pyta o ich iloczyn i ocenia");
  text += Line("odpowiedz; ocena pojawia sie na ekranie litera po literze.");
  text += Line(facts.entry == EntryStyle::kNumber ? kNumberEntry : kLineEntry);
  text += Line(facts.about);
  text += kLineEnd;
  if (!facts.files.empty()) {
    text += Line("Pliki (w katalogu, z ktorego uruchomiono program):");
    // Walking kFileLines rather than facts.files gives every program's help the same file order.
    for (const FileLine& file : kFileLines) {
      if (Names(facts.files, file.name)) text += Line(file.line);
    }
  } else {
    text += Line("Program nie czyta i nie zapisuje zadnych plikow.");
  }
  text += kLineEnd;
  text += Line("Opcje:");
  text += Line("  -h, --help  ten opis");
  text += Line("  --version   wersja programu");
  text += Line("Inny argument zaczynajacy sie od - to blad (kod wyjscia 2,");
  text += Line("bez cwiczenia); pozostale argumenty, takze wszystkie po --,");
  text += Line("sa pomijane.");
  text += kLineEnd;
  text += ManualLine(facts);
  return text;
}

// ILO_PROJECT_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
std::string VersionText(Program program) {
  const ProgramFacts& facts = FactsOf(program);
  return Line(std::string(facts.name) + " (" + EditionName(facts) + ")") +
         Line("Iloczynek " ILO_PROJECT_VERSION
              " - wolne oprogramowanie na licencji MIT");
}

// The first option decides and later ones are not looked at: "x --version -h" asks for the
// version, while "-- -h" holds no option.
CommandLineChoice ChooseRequest(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    // Skips plain words, a lone "-" and an empty argument; the size test comes first so that
    // argument[0] exists.
    if (argument.size() < 2 || argument[0] != '-') continue;
    if (argument == "-h" || argument == "--help") {
      return {Request::kHelp, argument};
    }
    if (argument == "--version") return {Request::kVersion, argument};
    // Options match only as a whole, so "-hx" and "--help=1" end here.
    return {Request::kUnknownOption, argument};
  }
  return {};
}

std::string UnknownOptionLine(Program program, std::string_view option) {
  const std::string name(FactsOf(program).name);
  std::string shown;
  for (const char c : option) shown += c >= ' ' && c <= '~' ? c : '?';
  return name + ": nieznana opcja " + shown + " (opis opcji: " + name +
         " --help)";
}

// An empty result means that the drill should run; a value is the exit status of a run that ends
// here.
std::optional<int> AnswerOptions(Platform& platform, Program program, int argc,
                                 const char* const* argv) {
  const CommandLineChoice choice = ChooseRequest(argc, argv);
  switch (choice.request) {
    case Request::kDrill:
      return std::nullopt;
    case Request::kHelp:
      platform.Write(HelpText(program));
      return 0;
    case Request::kVersion:
      platform.Write(VersionText(program));
      return 0;
    case Request::kUnknownOption:
      platform.WriteError(UnknownOptionLine(program, choice.option));
      return 2;
  }
  return std::nullopt;
}

int ProgramMain(int argc, char** argv, Program program,
                int (*routine)(Platform& platform)) {
  auto platform = MakeSystemPlatform();
  // Tests whether there is a status, not whether it is nonzero: the 0 after --help must also
  // return before the routine starts.
  if (auto status = AnswerOptions(*platform, program, argc, argv)) {
    return *status;
  }
  const int status = routine(*platform);
  // Runs only after a drill, and the routine's status is returned only if this call comes back.
  platform->ExitForInterruption();
  return status;
}

}  // namespace ilo
