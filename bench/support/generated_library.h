// Generates module-library archives of any size for the benchmarks: the layout of data.zip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A ZIP of `modules` modules, about 100 per category, each folder holding
// <Category>/<Module>/<Module>.bmp (a small 24-bit bitmap), Data.ini and Cls.ini (valid test
// scripts), all deflated. Folder names are Russian, stored in CP866 as a DOS-era zip tool writes
// them, in catalogue order. The result is the same for the same count.
std::vector<uint8_t> MakeModuleLibraryZip(int modules);
void WriteModuleLibraryZip(const std::string& path, int modules);

}  // namespace bench
