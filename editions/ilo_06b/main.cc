/*
 * Hands RunProgram the identity kIlo06b and a callback that runs Ilo06Main as build B.
 */
#include "editions/command_line.h"
#include "editions/editions.h"

int main(int argc, char** argv) {
  return ilo::RunProgram(argc, argv, ilo::Program::kIlo06b,
                         [](ilo::Platform& platform) {
                           return ilo::Ilo06Main(platform, ilo::Build6::kB);
                         });
}
