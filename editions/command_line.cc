#include "editions/command_line.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/iloczynek.h"

#ifndef ILO_PROJECT_VERSION
#error "ILO_PROJECT_VERSION must name the project's version"
#endif

namespace ilo {
namespace {

struct About {
  std::string_view name;
  std::string_view edition;  // as the banner shows it
  std::string_view build;    // the letter of a 6.0 build, or empty
  std::string_view entry;    // how an answer is given and the run ended
  std::string_view adds;     // what the edition does besides
};

constexpr std::string_view kNumberEntry =
    "Odpowiedz to liczba; liczba -1 konczy cwiczenie.";
constexpr std::string_view kLineEntry =
    "Odpowiedz to cala linia; slowo \"koniec\" konczy cwiczenie.";

constexpr std::array<About, 9> kPrograms = {{
    {"ilo_04", "4.0", "", kNumberEntry,
     "Kazde pytanie to nowa para czynnikow od 0 do 10."},
    {"ilo_05b", "5.0", "", kNumberEntry,
     "Pochwaly i nagany sa losowane sposrod pieciu."},
    {"ilo_06a", "6.0", "a", kNumberEntry,
     "Po zlej odpowiedzi od razu podaje prawidlowy wynik."},
    {"ilo_06b", "6.0", "b", kNumberEntry,
     "Po zlej odpowiedzi powoli wypisuje prawidlowy wynik."},
    {"ilo_06c", "6.0", "c", kNumberEntry,
     "Jak 6.0 b, bez pustej linii po dobrej odpowiedzi."},
    {"ilo_06d", "6.0", "d", kNumberEntry,
     "Zle rozwiazane pytanie wraca, az padnie dobra odpowiedz."},
    {"ilo_07", "7.0", "", kLineEntry,
     "Zle rozwiazane pytanie wraca, az padnie dobra odpowiedz."},
    {"ilo_08", "8.0", "", kLineEntry,
     "Na koniec podsumowanie z ocena szkolna."},
    {"ilo_10", "10.0", "", kLineEntry,
     "Najpierw wybor poziomu: 1 - czynniki od 0 do 10, 2 - od 0 do 30.\r\n"
     "Na koniec podsumowanie z ocena szkolna, zapisywane tez w pliku."},
}};

const About& AboutProgram(Program program) {
  return kPrograms.at(static_cast<std::size_t>(program));
}

std::string Line(std::string_view text) {
  std::string line(text);
  return line.append(kLineEnd);
}

std::string EditionName(const About& about) {
  std::string name = "Iloczynek - wersja ";
  name.append(about.edition);
  if (!about.build.empty()) name.append(" ").append(about.build);
  return name;
}

// Where a user of this build finds the manual: the manual pages where they
// are installed, the rendered manual beside the programs on Windows.
std::string ManualLine(const About& about) {
#if defined(ILO_MANUAL_IN_FOLDER) && ILO_MANUAL_IN_FOLDER
  (void)about;
  return Line(
      "Podrecznik: podrecznik.html w folderze programu"
      " (po angielsku: manual.html).");
#else
  return Line("Podrecznik: man " + std::string(about.name));
#endif
}

}  // namespace

std::string HelpText(Program program) {
  const About& about = AboutProgram(program);
  const std::string name(about.name);
  std::string text = Line("Uzycie: " + name + " [--help | --version]");
  text += kLineEnd;
  text += Line(name + " - " + EditionName(about) +
               ": cwiczenie tabliczki mnozenia.");
  text += Line("Program losuje dwa czynniki, pyta o ich iloczyn i ocenia");
  text += Line("odpowiedz; ocena pojawia sie na ekranie litera po literze.");
  text += Line(about.entry);
  text += Line(about.adds);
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
  text += ManualLine(about);
  return text;
}

std::string VersionText(Program program) {
  const About& about = AboutProgram(program);
  return Line(std::string(about.name) + " (" + EditionName(about) + ")") +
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

int RunProgram(int argc, char** argv, Program program,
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
