/*
 * Passes the command line and edition 5.0's main to the shared runner.
 */
#include "editions/command_line.h"
#include "editions/editions.h"

int main(int argc, char** argv) {
  return ilo::RunProgram(argc, argv, ilo::Program::kIlo05b, ilo::Ilo05bMain);
}
