#include "tools/ornctl/JsonOutput.h"

#include <algorithm>
#include <ostream>

namespace orn::ornctl {

bool takeJsonOption(std::vector<std::string>& args) { return std::erase(args, std::string("--json")) > 0; }

Json jsonObject() {
    Json j = Json::object();
    j["version"] = kJsonVersion;
    return j;
}

void printJson(Context& ctx, const Json& object) {
    // Invalid UTF-8 in a stored name becomes U+FFFD rather than an exception.
    ctx.out << object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    ctx.out.flush();
}

}  // namespace orn::ornctl
