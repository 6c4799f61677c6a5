// The praise and scold tables and the correction line.

#include <array>
#include <string>
#include <string_view>

#include "kernel/iloczynek.h"

namespace ilo {
namespace {
constexpr std::string_view kCorrectionPrefix = "Prawidlowy wynik to ";
}  // namespace

// The order matters: the drawn number is the index, and the size must match the range in
// PickVerdict.
const std::array<std::string_view, 5> PraiseTexts = {
    "Bardzo dobrze", "Wspaniale", "Genialnie", "Doskonale", "Dobrze"};

const std::array<std::string_view, 5> ScoldTexts = {
    "Bardzo zle", "Zle", "Zla odpowiedz", "Fatalnie", "Bledna odpowiedz"};

std::string_view PickVerdict(bool right) {
  // The draw comes before the choice of table, so right and wrong answers move the seed equally.
  std::uint32_t k = RandomBelow(5);
  return right ? PraiseTexts[k] : ScoldTexts[k];
}

std::string MakeCorrection(std::int32_t product) {
  std::string text(kCorrectionPrefix);
  text.append(std::to_string(product)).append(".");
  return text;
}

// Unlike MakeCorrection, this form has no full stop and writes its own line end, all in one write.
void WritePlainCorrection(Platform& platform, std::int32_t product) {
  std::string line(kCorrectionPrefix);
  line.append(std::to_string(product)).append(kLineEnd);
  platform.Write(line);
}

}  // namespace ilo
