// Runs one console program's main routine over the recording fake platform
// and prints what it did, for the test that compares the web page's
// dialogue with the console programs' (web/test/parity.test.mjs).
//
//   ilo_web_reference PROGRAM CLOCK_START CLOCK_STEP [DIR]
//
// Standard input is the pupil's input. Files kpoz.txt, kneg.txt and
// raport.txt found in DIR are the current directory's files. The record, one
// item a line, bytes in hexadecimal:
//   W <bytes>        a write to standard output
//   S <ms>           a pause
//   E <bytes>        a line of standard error (after all writes)
//   X <status>       the exit status
//   F <name> <bytes> each file at the end, by name

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "editions/program_routines.h"
#include "testkit/fake_platform.h"

namespace {

std::string Hex(const std::string& bytes) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

bool ReadWhole(std::istream& in, std::string* bytes) {
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *bytes = buffer.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::cerr << "uzycie: ilo_web_reference PROGRAM CLOCK_START CLOCK_STEP "
                 "[KATALOG]\n";
    return 2;
  }
  std::map<std::string, ilo::Routine> programs;
  for (std::size_t i = 0; i < ilo::kPrograms.size(); ++i) {
    programs.emplace(ilo::kPrograms[i].name, ilo::kRoutines[i]);
  }
  const auto program = programs.find(argv[1]);
  if (program == programs.end()) {
    std::cerr << "nieznany program: " << argv[1] << "\n";
    return 2;
  }

  std::string input;
  if (!ReadWhole(std::cin, &input)) {
    std::cerr << "nie mozna odczytac standardowego wejscia\n";
    return 2;
  }
  ilo::FakePlatform platform(input);
  platform.SetClock(
      static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)),
      static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
  if (argc == 5) {
    for (const char* name : {"kpoz.txt", "kneg.txt", "raport.txt"}) {
      std::ifstream file(std::string(argv[4]) + "/" + name, std::ios::binary);
      std::string bytes;
      if (file && ReadWhole(file, &bytes)) platform.files[name] = bytes;
    }
  }

  const int status = program->second(platform);

  // Writes and pauses; what else the fake records (such as where entries
  // begin) is not part of the dialogue.
  for (const auto& event : platform.events()) {
    if (event.kind == ilo::FakePlatform::Event::kWrite) {
      std::cout << "W " << Hex(event.bytes) << "\n";
    } else if (event.kind == ilo::FakePlatform::Event::kSleep) {
      std::cout << "S " << event.ms << "\n";
    }
  }
  for (const std::string& line : platform.error_lines()) {
    std::cout << "E " << Hex(line) << "\n";
  }
  std::cout << "X " << status << "\n";
  for (const auto& [name, bytes] : platform.files) {
    std::cout << "F " << name << " " << Hex(bytes) << "\n";
  }
  return std::cout.flush() ? 0 : 1;
}
