#include "editions/edition_test_util.h"

namespace ilo::testing {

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
  return std::to_string(pair.left * pair.right + 1);
}

std::string RightAnswer(Pair pair) {
  return std::to_string(pair.left * pair.right);
}

}  // namespace ilo::testing
