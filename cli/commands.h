// The commands of lcdtool; each takes the arguments after its own name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/module_library.h"

namespace cli {

using Args = std::vector<std::string>;

int RunTrace(const Args& args);      // cmd_script.cpp
int RunPlay(const Args& args);       // cmd_script.cpp
int RunPort(const Args& args);       // cmd_port.cpp
int RunList(const Args& args);       // cmd_archive.cpp
int RunExtract(const Args& args);    // cmd_archive.cpp
int RunCatalogue(const Args& args);  // cmd_catalogue.cpp
int RunShow(const Args& args);       // cmd_show.cpp
int RunCheck(const Args& args);      // cmd_check.cpp
int RunDiagnose(const Args& args);   // cmd_diagnose.cpp

// The script of module "CATEGORY\MODULE" (UTF-8) from ./data.zip: Cls.ini when clear, else Data.ini.
std::vector<uint8_t> LoadModuleScript(const std::string& moduleUtf8, bool clear);  // cmd_catalogue.cpp

// Module names of the catalogue ("CATEGORY\MODULE", Windows-1251) for a --module value that names
// none: the one module of that name when the value has no category, else the nearest near misses
// (up to three, in the order of the list); nothing for a module the catalogue lists. Case is
// ignored as the archive ignores it.
std::vector<std::string> SuggestModules(const library::ModuleCatalogue& catalogue, const std::string& asked);  // cmd_catalogue.cpp

// A script file's bytes ('-': standard input), up to its first zero byte and at most
// library::kMaxScriptBytes; a folder, an unreadable or an endless file raise CommandError.
std::vector<uint8_t> ReadScriptFile(const std::string& file);  // cmd_script.cpp

// Prints "lcdtool: MESSAGE" on standard error, the message converted from Windows-1251 and its
// control characters shown as ^X.
void PrintError(std::string_view cp1251Message);
// The same for a message already in UTF-8 (device paths, user names), control characters as ^X.
void PrintSystemError(std::string_view utf8Message);

}  // namespace cli
