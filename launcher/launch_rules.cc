/*
 * Works out what the launcher's arguments ask for and which folder the pupil works in, and builds
 * the texts for both. ChooseRequest sorts the arguments into a list, a start or an unknown
 * request. For the folder, UserDirsFile names the settings file, DocumentsDir takes that file's
 * text, and PupilFolder turns the result into a path. No file is opened here: contents and home
 * directory come in as arguments.
 */
#include "launcher/launch_rules.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "launcher/program_titles.h"

namespace ilo::launcher {
namespace {

constexpr std::string_view kDocumentsKey = "XDG_DOCUMENTS_DIR";

// The value of a user-dirs.dirs line that sets XDG_DOCUMENTS_DIR, with
// "$HOME" put in, or nothing where the line sets something else or has
// another form than the file's own.
bool DocumentsLine(std::string_view line, std::string_view home,
                   std::string* dir) {
  // Holds line by reference, so it advances the same view the checks below consume.
  const auto skip_blanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      line.remove_prefix(1);
    }
  };
  skip_blanks();
  if (line.substr(0, kDocumentsKey.size()) != kDocumentsKey) return false;
  line.remove_prefix(kDocumentsKey.size());
  skip_blanks();
  if (line.empty() || line.front() != '=') return false;
  line.remove_prefix(1);
  skip_blanks();
  if (line.empty() || line.front() != '"') return false;
  line.remove_prefix(1);
  std::string value;
  if (line.substr(0, 5) == "$HOME") {
    line.remove_prefix(5);
    value = home;
    // The name must end here: $HOMEX/a is refused, while "$HOME" and "$HOME/a" pass.
    if (line.empty() || (line.front() != '/' && line.front() != '"')) {
      return false;
    }
  } else if (line.empty() || line.front() != '/') {
    return false;
  }
  // A backslash makes the next character literal, so an escaped quote does not end the value. The
  // home directory was put in before this loop, so backslashes in it stay as they are.
  for (;;) {
    if (line.empty()) return false;  // no closing quote
    const char c = line.front();
    line.remove_prefix(1);
    if (c == '"') break;
    if (c == '\\') {
      if (line.empty()) return false;
      value += line.front();
      line.remove_prefix(1);
    } else {
      value += c;
    }
  }
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  *dir = value;
  return true;
}

}  // namespace

const ProgramFacts* ConsoleProgramNamed(std::string_view name) {
  for (std::size_t i = 0; i < kConsoleProgramCount; ++i) {
    if (kPrograms[i].name == name) return &kPrograms[i];
  }
  return nullptr;
}

// The program is set only for kStart. Two or more arguments are unknown, even when the first is
// --help.
Choice ChooseRequest(int argc, const char* const* argv) {
  if (argc <= 1) return {Request::kList, nullptr};
  if (argc == 2) {
    const std::string_view argument = argv[1];
    if (argument == "-h" || argument == "--help") {
      return {Request::kList, nullptr};
    }
    if (const ProgramFacts* program = ConsoleProgramNamed(argument)) {
      return {Request::kStart, program};
    }
  }
  return {Request::kUnknown, nullptr};
}

// An unset, empty or relative XDG_CONFIG_HOME falls back to .config under home.
std::string UserDirsFile(const char* xdg_config_home, std::string_view home) {
  std::string dir;
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
    dir = xdg_config_home;
  } else {
    dir = std::string(home) + "/.config";
  }
  return dir + "/user-dirs.dirs";
}

std::string DocumentsDir(std::string_view user_dirs, std::string_view home) {
  std::string documents;
  while (!user_dirs.empty()) {
    const std::size_t end = user_dirs.find('\n');
    std::string dir;
    // A later valid line replaces an earlier one; a malformed line leaves the earlier result
    // standing.
    if (DocumentsLine(user_dirs.substr(0, end), home, &dir)) documents = dir;
    // Without this exit, npos + 1 would wrap to 0 and the last line would be read forever.
    if (end == std::string_view::npos) break;
    user_dirs.remove_prefix(end + 1);
  }
  return documents;
}

std::string PupilFolder(std::string_view documents, std::string_view home) {
  std::string folder(documents.empty() ? home : documents);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder.append(kFolderName);
}

std::string ListingText(std::string_view folder) {
  std::string text =
      "Uzycie: iloczynek PROGRAM\n"
      "Uruchamia program cwiczacy tabliczke mnozenia w katalogu ucznia\n"
      "  " +
      Shown(folder) +
      "\n"
      "(tworzy go i kopiuje tam przykladowe pliki kpoz.txt i kneg.txt,\n"
      "jesli ich tam nie ma; poprawionych plikow nie zmienia).\n"
      "\n"
      "Programy:\n";
  for (std::size_t i = 0; i < kConsoleProgramCount; ++i) {
    std::string name(kPrograms[i].name);
    // Pads the name to nine columns, and would cut a longer one.
    name.resize(9, ' ');
    // Titles are matched by index, so both tables must keep the same order.
    text += "  " + name + std::string(kProgramTitles[i]) + "\n";
  }
  text += "\nPodrecznik: man iloczynek\n";
  return text;
}

std::string UnknownMessage(int argc, const char* const* argv) {
  const std::string tail = "; lista programow: iloczynek --help";
  if (argc != 2) return "podaj jeden program" + tail;
  return "nie ma programu " + Shown(argv[1]) + tail;
}

std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
    // letters would turn into question marks.
    const auto byte = static_cast<unsigned char>(c);
    shown += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  return shown;
}

}  // namespace ilo::launcher
