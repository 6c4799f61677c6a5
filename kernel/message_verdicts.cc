// The verdict texts of a run that reads the message files.

#include <algorithm>
#include <cstdint>
#include <string>

#include "kernel/iloczynek.h"

namespace ilo {

MessageVerdicts::MessageVerdicts(Platform& platform) : platform_(platform) {
  const std::string praise(kPraiseFile);
  const std::string scold(kScoldFile);
  FileTrouble trouble;
  const std::int32_t praise_lines = CountLines(platform_, praise, &trouble);
  Note(praise, trouble);
  // CountLines writes to trouble only on failure, so without this reset the first file's failure
  // would be reported for the second too.
  trouble = FileTrouble();
  const std::int32_t scold_lines = CountLines(platform_, scold, &trouble);
  Note(scold, trouble);
  shared_lines_ = std::min(praise_lines, scold_lines);
}

std::string MessageVerdicts::Pick(bool right) {
  const std::string file(right ? kPraiseFile : kScoldFile);
  FileTrouble trouble;
  std::string text =
      PickLine(platform_, file, right ? "Bardzo dobrze" : "Bardzo zle",
               shared_lines_, &trouble);
  Note(file, trouble);
  return text;
}

void MessageVerdicts::Note(const std::string& name,
                           const FileTrouble& trouble) {
  // The insert runs only after a failure, so each file is warned about once, whether counting or
  // picking failed first.
  if (!trouble.failed || !warned_.insert(name).second) return;
  platform_.WriteError("nie mozna odczytac pliku " + name +
                       ", uzywam tekstow wbudowanych: " + trouble.reason);
}

}  // namespace ilo
