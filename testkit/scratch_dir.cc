/*
 * Makes a uniquely named directory for a test and takes it away again, along with small helpers
 * that read, write and list files. The constructor stores the new path and, when entering, the
 * former current directory; the destructor uses both to go back, open up permissions and delete
 * the tree. Failures in setting up end the program, while a failed removal is only reported on
 * stderr.
 */
#include "testkit/scratch_dir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace ilo::testing {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& what, const std::error_code& error) {
  (void)std::fprintf(stderr, "scratch directory: %s: %s\n", what.c_str(),
                     error.message().c_str());
  std::abort();
}

// Gives the owner full access to `path` and, below it, to every directory
// and file (not to what a symbolic link points at), so that all of it can
// be removed.
void OpenUp(const fs::path& path) {
  std::error_code ignored;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  // The root's permissions come first, because constructing the iterator already opens that
  // directory. An error here or in increment leaves the end iterator, which stops the walk.
  fs::recursive_directory_iterator it(path, ignored);
  for (const fs::recursive_directory_iterator end; it != end;
       it.increment(ignored)) {
    // Setting permissions follows links, so without this skip a link's target outside the tree
    // would be changed.
    if (it->is_symlink(ignored)) continue;
    // Before the iterator descends, so that it can read the directory.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add,
                    ignored);
  }
}

}  // namespace

ScratchDir::ScratchDir(Entry entry) {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) Die("no temporary directory", error);
  std::random_device random;
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const fs::path candidate =
        base / ("iloczynek-test-" + std::to_string(random()));
    // False for a name that already exists, so a directory made by someone else is never adopted
    // and later deleted.
    if (fs::create_directory(candidate, error)) path_ = candidate;
  }
  if (path_.empty()) Die("cannot make one under " + base.string(), error);
  if (entry == kEnter) {
    old_cwd_ = fs::current_path(error);
    if (!error) fs::current_path(path_, error);
    if (error) Die("cannot enter " + path_.string(), error);
  }
}

ScratchDir::~ScratchDir() {
  std::error_code error;
  // Leaves first, since Windows refuses to remove a process's current directory.
  if (!old_cwd_.empty()) fs::current_path(old_cwd_, error);
  OpenUp(path_);
  fs::remove_all(path_, error);
  if (error) {
    (void)std::fprintf(stderr, "scratch directory %s left behind: %s\n",
                       path_.string().c_str(), error.message().c_str());
  }
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // Closing flushes the buffer, so a late write error shows in fail() below.
  out.close();
  return !out.fail();
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ignored;
  fs::directory_iterator it(dir, ignored);
  for (const fs::directory_iterator end; it != end; it.increment(ignored)) {
    names.insert(it->path().filename().string());
  }
  return names;
}

}  // namespace ilo::testing
