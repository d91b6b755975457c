// Errors of the file and registry layer. They name the file (and value) they concern; callers
// let them reach the program's top-level handler.
#pragma once

#include <stdexcept>
#include <string>

namespace orn {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orn
