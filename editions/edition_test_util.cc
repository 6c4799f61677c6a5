/*
 * Describes the programs as rows of data and builds the input and the expected text that tests
 * compare with a run's transcript. Tests loop over Editions(), take QuitInput for a row, and join
 * Banner, Prompt and the typing helpers in the order of the dialogue.
 */
#include "editions/edition_test_util.h"

#include "editions/editions.h"

namespace ilo::testing {

const std::vector<Edition>& Editions() {
  using C = CorrectionStyle;
  // Row order matters: CommandLineTest casts a row's index to Program. As a local static the list
  // is built at the first call, so it is ready even during static initialization.
  static const std::vector<Edition> editions = {
      {"ilo_04", Ilo04Main, "4.0", Entry::kNumber, false, Verdicts::kFixed,
       C::kNone, false, false},
      {"ilo_05b", Ilo05bMain, "5.0", Entry::kNumber, false, Verdicts::kTables,
       C::kNone, false, false},
      {"ilo_06a", [](Platform& p) { return Ilo06Main(p, Build6::kA); }, "6.0",
       Entry::kNumber, false, Verdicts::kTables, C::kPlainBefore, false, false},
      {"ilo_06b", [](Platform& p) { return Ilo06Main(p, Build6::kB); }, "6.0",
       Entry::kNumber, false, Verdicts::kTables, C::kTypedUnguarded, false,
       false},
      {"ilo_06c", [](Platform& p) { return Ilo06Main(p, Build6::kC); }, "6.0",
       Entry::kNumber, false, Verdicts::kTables, C::kTyped, false, false},
      {"ilo_06d", [](Platform& p) { return Ilo06Main(p, Build6::kD); }, "6.0",
       Entry::kNumber, true, Verdicts::kTables, C::kTyped, false, false},
      {"ilo_07", Ilo07Main, "7.0", Entry::kLine, true, Verdicts::kTables,
       C::kTyped, false, false},
      {"ilo_08", Ilo08Main, "8.0", Entry::kLine, true, Verdicts::kTables,
       C::kTyped, true, false},
      {"ilo_10", Ilo10Main, "10.0", Entry::kLine, true, Verdicts::kFiles,
       C::kTyped, true, true},
  };
  return editions;
}

std::string QuitInput(const Edition& edition) {
  // A level question needs its "1" first: ilo_10 gets "1\nkoniec\n", ilo_04 just "-1\n".
  return std::string(edition.level ? "1\n" : "") +
         (edition.entry == Entry::kNumber ? "-1\n" : "koniec\n");
}

// GoogleTest finds this by argument-dependent lookup and prints the name when it shows a row.
void PrintTo(const Edition& edition, std::ostream* out) {
  *out << edition.name;
}

std::string Banner(std::string_view version) {
  return "--== Iloczynek - wersja " + std::string(version) + " ==--\r\n" +
         std::string(kAttributionLine) + "\r\n";
}

std::string Prompt(int question, Pair pair) {
  return "\r\n" + std::to_string(question) + ") " + std::to_string(pair.left) +
         " x " + std::to_string(pair.right) + " = ";
}

std::string TypedUnguarded(std::string_view text) {
  std::string out = "     ";
  // The pause follows each byte: "Ab" gives "A{99}b{99}" after the blanks, and a two-byte UTF-8
  // letter would get two pauses.
  for (char c : text) {
    out += c;
    out += "{99}";
  }
  return out + "\r\n";
}

std::string Typed(std::string_view text) {
  return text.empty() ? std::string() : TypedUnguarded(text);
}

std::string Correction(Pair pair) {
  return "Prawidlowy wynik to " + std::to_string(pair.left * pair.right) + ".";
}

std::string WrongAnswer(Pair pair) {
  // One more than the product, so 4 x 7 gives 29.
  return std::to_string(pair.left * pair.right + 1);
}

std::string RightAnswer(Pair pair) {
  return std::to_string(pair.left * pair.right);
}

}  // namespace ilo::testing
