// Readable text for a button assignment: the window's slot captions and "ornctl show".
#pragma once

#include <string>

#include "common/records/Records.h"

namespace orn {

// English caption of a catalogue row 0..36 ("Click", "Copy", "Mute(Microphone)" ...); empty when
// the index is outside the catalogue.
std::string CatalogueCaption(int functionIndex);
// Caption plus what the assignment carries: "Combo Key (Ctrl+T)", "Single Key (L ALT)",
// "Macro #2 <name>", "Fire key... (3 x left button, 1 ms)".
std::string DescribeButton(const TBUTTONFUNCINFO& b);

}  // namespace orn
