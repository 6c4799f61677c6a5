// A scratch directory for tests (and benchmarks) that work on real files: made
// fresh under the system's temporary directory, entered if asked, and removed
// with everything in it when the object goes, whatever permissions or
// attributes the test left on what it holds.

#ifndef ILOCZYNEK_TESTKIT_SCRATCH_DIR_H_
#define ILOCZYNEK_TESTKIT_SCRATCH_DIR_H_

#include <filesystem>
#include <set>
#include <string>

namespace ilo::testing {

class ScratchDir {
 public:
  enum Entry { kStayOutside, kEnter };

  // Aborts the test program if no directory can be made.
  explicit ScratchDir(Entry entry = kStayOutside);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string operator/(const std::string& name) const {
    return (path_ / name).string();
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path old_cwd_;  // empty unless entered
};

// Small file helpers through the standard library: the bytes of a file (""
// if it cannot be read), writing a file whole (false if that fails), and
// the names in a directory.
std::string ReadBytes(const std::filesystem::path& path);
bool WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::set<std::string> Names(const std::filesystem::path& dir);

}  // namespace ilo::testing

#endif  // ILOCZYNEK_TESTKIT_SCRATCH_DIR_H_
