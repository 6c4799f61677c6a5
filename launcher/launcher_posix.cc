// The command iloczynek: iloczynek <program>, for example iloczynek ilo_10,
// as the desktop entries start the programs.
//
// The programs read kpoz.txt and kneg.txt and write raport.txt in the
// directory they start in, and the directory they are installed in is not
// the pupil's to write. So this command starts the program in the pupil's
// own folder, Iloczynek in the documents directory that the user's
// xdg-user-dirs settings name (~/.config/user-dirs.dirs), else in the home
// directory (launch_rules.h decides which):
// - it makes the folder (and the directories above it) when missing;
// - it copies the sample kpoz.txt and kneg.txt (installed in
//   <datadir>/iloczynek) into it only where no file of that name is there
//   (O_EXCL), so a teacher's edited texts are never overwritten, and a
//   deleted sample comes back;
// - it then runs the program in that folder in its own place (execv), on
//   the same terminal and standard streams, so the program's exit status
//   and signals are the command's.
// The argument only chooses a name from the build's table of the console
// programs; the program run is that name in the command's own directory,
// with no other argument, and no shell is involved.
//
// Without an argument (or with -h or --help) it lists the programs with
// their titles on standard output. An argument that names no program is
// refused with a line on standard error and the status 2. When it cannot
// start the program, it says why on standard error in Polish (without
// Polish letters, as the programs do), waits for ENTER where standard input
// is a terminal, so that the message stays in the window a desktop entry
// opened, and ends with status 1.

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "launcher/launch_rules.h"
#include "platform/error_reasons.h"

#ifndef ILO_SAMPLES_FROM_BIN
#error "ILO_SAMPLES_FROM_BIN must name the samples' directory"
#endif

namespace {

using ilo::launcher::kSamples;
using ilo::launcher::Shown;

// More than any user-dirs.dirs holds; the rest is not read.
constexpr std::size_t kUserDirsLimit = std::size_t{64} * 1024;

std::string Reason(int err) {
  const char* polish = ilo::ErrnoReason(err);
  return polish != nullptr ? polish : ::strerror(err);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void ErrorLine(const std::string& line) {
  (void)WriteAll(STDERR_FILENO, "iloczynek: " + line + "\n");
}

// Says why nothing was started, holds a terminal's window open until
// ENTER, and gives the status for that.
int Fail(const std::string& message) {
  ErrorLine(message);
  if (::isatty(STDIN_FILENO) == 1) {
    (void)WriteAll(STDERR_FILENO, "Nacisnij klawisz ENTER...");
    (void)::tcflush(STDIN_FILENO, TCIFLUSH);
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
    }
  }
  return 1;
}

// The home directory: $HOME where it is an absolute path, else the
// password database's.
bool HomeDir(std::string* home) {
  const char* env = ::getenv("HOME");
  if (env != nullptr && env[0] == '/') {
    *home = env;
    return true;
  }
  const passwd* entry = ::getpwuid(::getuid());
  if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') {
    return false;
  }
  *home = entry->pw_dir;
  return true;
}

// The text of a small regular file, or "" where there is none.
std::string ReadSmallFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return text;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::array<char, 4096> buffer{};
    ssize_t n = 0;
    while (text.size() < kUserDirsLimit &&
           (n = ::read(fd, buffer.data(), buffer.size())) > 0) {
      text.append(buffer.data(), static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return text;
}

// Makes `folder` and the directories above it where missing.
bool MakeFolder(const std::string& folder, std::string* message) {
  for (std::size_t slash = folder.find('/', 1);;
       slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      const int err = errno;
      *message =
          "nie mozna utworzyc katalogu " + Shown(part) + ": " + Reason(err);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    const int err = errno;
    *message =
        "nie mozna utworzyc katalogu " + Shown(folder) + ": " + Reason(err);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *message = "nie mozna utworzyc katalogu " + Shown(folder) +
               ": jest tam plik o tej nazwie";
    return false;
  }
  return true;
}

// Copies a sample where the folder has no file of its name; a failure is
// told and the program starts all the same (it then uses its built-in
// texts).
void CopySample(const std::string& from, const std::string& folder,
                std::string_view name) {
  const std::string to = folder + "/" + std::string(name);
  const int out = ::open(
      to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0 && errno == EEXIST) return;
  int err = out < 0 ? errno : 0;
  const int in = err == 0 ? ::open(from.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  if (err == 0 && in < 0) err = errno;
  std::array<char, 4096> buffer{};
  while (err == 0) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    if (!WriteAll(out, std::string_view(buffer.data(),
                                        static_cast<std::size_t>(n)))) {
      err = errno != 0 ? errno : EIO;
    }
  }
  if (in >= 0) ::close(in);
  if (out >= 0 && ::close(out) != 0 && err == 0) err = errno;
  if (err == 0) return;
  if (out >= 0) ::unlink(to.c_str());
  ErrorLine("nie mozna skopiowac pliku " + std::string(name) + " do katalogu " +
            Shown(folder) + ": " + Reason(err));
}

// The directory of this command, from /proc/self/exe.
bool OwnDir(std::string* dir) {
  std::array<char, PATH_MAX> path{};
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return false;
  const std::string exe(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return false;
  *dir = exe.substr(0, slash);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace rules = ilo::launcher;
  const rules::Choice choice = rules::ChooseRequest(argc, argv);
  if (choice.request == rules::Request::kUnknown) {
    ErrorLine(rules::UnknownMessage(argc, argv));
    return 2;
  }
  std::string home;
  if (!HomeDir(&home)) return Fail("nie mozna ustalic katalogu domowego");
  const std::string folder = rules::PupilFolder(
      rules::DocumentsDir(
          ReadSmallFile(rules::UserDirsFile(::getenv("XDG_CONFIG_HOME"), home)),
          home),
      home);
  if (choice.request == rules::Request::kList) {
    return WriteAll(STDOUT_FILENO, rules::ListingText(folder)) ? 0 : 1;
  }

  const std::string name(choice.program->name);
  std::string own;
  if (!OwnDir(&own)) {
    const int err = errno;
    return Fail("nie mozna ustalic katalogu programow: " + Reason(err));
  }
  std::string message;
  if (!MakeFolder(folder, &message)) return Fail(message);
  for (const std::string_view sample : kSamples) {
    CopySample(own + "/" ILO_SAMPLES_FROM_BIN "/" + std::string(sample), folder,
               sample);
  }
  if (::chdir(folder.c_str()) != 0) {
    const int err = errno;
    return Fail("nie mozna wejsc do katalogu " + Shown(folder) + ": " +
                Reason(err));
  }
  const std::string program = own + "/" + name;
  std::array<char*, 2> program_argv = {const_cast<char*>(name.c_str()),
                                       nullptr};
  ::execv(program.c_str(), program_argv.data());
  const int err = errno;
  return Fail("nie mozna uruchomic " + name + ": " + Reason(err));
}
