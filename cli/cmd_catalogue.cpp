// Placeholder until this command is built.
#include "cli/commands.h"

namespace cli {
int RunCatalogue(const Args&) { PrintError("not built yet"); return 2; }
std::vector<unsigned char> LoadModuleScript(const std::string&, bool) { return {}; }
}  // namespace cli
