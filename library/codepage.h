// Windows-1251 <-> UTF-8 for the layers above the archive reader, which needs it for paths.
#pragma once

#include "archive/codepage.h"

namespace library {

using archive::Cp1251ToUtf8;
using archive::Utf8ToCp1251;
using archive::Utf8ToCp1251Exact;

}  // namespace library
