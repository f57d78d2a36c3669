// Placeholder until this command is built.
#include "cli/commands.h"

namespace cli {
int RunTrace(const Args&) { PrintError("not built yet"); return 2; }
int RunPlay(const Args&) { PrintError("not built yet"); return 2; }
}  // namespace cli
