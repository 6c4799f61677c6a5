/*
 * Supplies what tests of the console programs run, feed in and compare with: the list of programs,
 * input lines and pieces of expected transcript. Editions joins two sources, the dialogue table
 * for order and expected behaviour and the program facts for name, version and entry style. The
 * text builders keep no state and depend only on their arguments.
 */
#include "testkit/edition_test_util.h"

#include <array>
#include <cstddef>

#include "editions/editions.h"
#include "editions/program_routines.h"
#include "testkit/program_dialogues.h"

namespace ilo::testing {

namespace {

// Evaluated at compile time: dialogue i must belong to program number i, and that program must be
// a console one, or the build stops.
constexpr bool EveryProgramInItsPlace() {
  for (std::size_t i = 0; i < kDialogues.size(); ++i) {
    if (kDialogues[i].program != static_cast<Program>(i)) return false;
    if (!kPrograms[i].console) return false;
  }
  return true;
}
static_assert(EveryProgramInItsPlace(),
              "every console program of the table has its dialogue, in "
              "order");

}  // namespace

const std::vector<Edition>& Editions() {
  // Built on the first call and kept for the rest of the run, so references to its elements stay
  // valid.
  static const std::vector<Edition> editions = [] {
    std::vector<Edition> all;
    for (const Dialogue& d : kDialogues) {
      const ProgramFacts& facts = FactsOf(d.program);
      // The table's texts are string literals, so their views end in NUL.
      all.push_back(
          {facts.name.data(), RoutineOf(d.program), facts.edition.data(),
           facts.entry == EntryStyle::kNumber ? Entry::kNumber : Entry::kLine,
           d.repeat_on_wrong, d.verdicts, d.correction, d.summary, d.level});
    }
    return all;
  }();
  return editions;
}

std::string QuitInput(const Edition& edition) {
  // The level question comes first and takes a line of its own, so number entry with a level gives
  // "1\n-1\n".
  return std::string(edition.level ? "1\n" : "") +
         (edition.entry == Entry::kNumber ? "-1\n" : "koniec\n");
}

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

// A pause follows each character of the text, but not the blanks or the line end: "42" gives five
// blanks, "4{99}2{99}" and "\r\n".
std::string TypedUnguarded(std::string_view text) {
  std::string out = "     ";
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
  // One more than the product, so 6 x 7 gives 43.
  return std::to_string(pair.left * pair.right + 1);
}

std::string RightAnswer(Pair pair) {
  return std::to_string(pair.left * pair.right);
}

}  // namespace ilo::testing
