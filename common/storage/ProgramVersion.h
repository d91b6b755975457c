// The suite's version, as every program's --version prints it.
#pragma once

#include <string>

namespace orn {

// "0.1.0"
const char* ProgramVersion();
// "OrnMon 0.1.0\n": the line --version prints for `program`.
std::string VersionLine(const char* program);

}  // namespace orn
