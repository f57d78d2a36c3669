// Placeholder until this command is built.
#include "cli/commands.h"

namespace cli {
int RunList(const Args&) { PrintError("not built yet"); return 2; }
int RunExtract(const Args&) { PrintError("not built yet"); return 2; }
}  // namespace cli
