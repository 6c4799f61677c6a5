// The main routines of the nine programs. Each runs one whole drill over the
// platform it is given and returns the process's exit status.
//
// When standard input ends at a prompt, every program writes the line end
// that ENTER would have echoed and then ends the run as its quit signal
// would at that prompt; none of them loops at the end of input.

#ifndef ILOCZYNEK_EDITIONS_EDITIONS_H_
#define ILOCZYNEK_EDITIONS_EDITIONS_H_

#include "platform/platform.h"

namespace ilo {

int Ilo04Main(Platform& platform);
int Ilo05bMain(Platform& platform);

// The four builds of edition 6.0.
enum class Build6 { kA, kB, kC, kD };
int Ilo06Main(Platform& platform, Build6 build);

int Ilo07Main(Platform& platform);
int Ilo08Main(Platform& platform);
int Ilo10Main(Platform& platform);

}  // namespace ilo

#endif  // ILOCZYNEK_EDITIONS_EDITIONS_H_
