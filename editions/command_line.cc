#include "editions/command_line.h"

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

std::string Line(std::string_view text) {
  std::string line(text);
  return line.append(kLineEnd);
}

std::string EditionName(const ProgramFacts& facts) {
  std::string name = "Iloczynek - wersja ";
  name.append(facts.edition);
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
  std::string text = Line("Uzycie: " + name + " [--help | --version]");
  text += kLineEnd;
  text += Line(name + " - " + EditionName(facts) +
               ": cwiczenie tabliczki mnozenia.");
  text += Line("Program losuje dwa czynniki, pyta o ich iloczyn i ocenia");
  text += Line("odpowiedz; ocena pojawia sie na ekranie litera po literze.");
  text += Line(facts.entry == EntryStyle::kNumber ? kNumberEntry : kLineEntry);
  text += Line(facts.about);
  text += kLineEnd;
  if (program == Program::kIlo10) {
    text += Line("Pliki (w katalogu, z ktorego uruchomiono program):");
    text += Line("  kpoz.txt    pochwaly, jedna w linii (czytany, jesli jest)");
    text += Line("  kneg.txt    nagany, jedna w linii (czytany, jesli jest)");
    text +=
        Line("  raport.txt  podsumowanie ostatniego cwiczenia (zapisywany)");
  } else {
    text += Line("Program nie czyta i nie zapisuje zadnych plikow.");
  }
  text += kLineEnd;
  text += Line("Opcje:");
  text += Line("  --help      ten opis");
  text += Line("  --version   wersja programu");
  text += Line("Inne argumenty sa pomijane.");
  text += kLineEnd;
  text += ManualLine(facts);
  return text;
}

std::string VersionText(Program program) {
  const ProgramFacts& facts = FactsOf(program);
  return Line(std::string(facts.name) + " (" + EditionName(facts) + ")") +
         Line("Iloczynek " ILO_PROJECT_VERSION
              " - wolne oprogramowanie na licencji MIT");
}

std::optional<int> AnswerOptions(Platform& platform, Program program, int argc,
                                 const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") {
      platform.Write(HelpText(program));
      return 0;
    }
    if (argument == "--version") {
      platform.Write(VersionText(program));
      return 0;
    }
  }
  return std::nullopt;
}

int ProgramMain(int argc, char** argv, Program program,
                int (*routine)(Platform& platform)) {
  auto platform = MakeSystemPlatform();
  if (auto status = AnswerOptions(*platform, program, argc, argv)) {
    return *status;
  }
  const int status = routine(*platform);
  platform->ExitForInterruption();
  return status;
}

}  // namespace ilo
