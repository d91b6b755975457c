/*
 * Both functions report the ORN_VERSION macro; VersionLine puts it after the program name and a
 * space.
 */
#include "common/storage/ProgramVersion.h"

namespace orn {

const char* ProgramVersion() { return ORN_VERSION; }

std::string VersionLine(const char* program) { return std::string(program) + " " + ORN_VERSION + "\n"; }

}  // namespace orn
