#pragma once

#include <stdexcept>

namespace orn {

// Set-up failures of the local message layer (folder, socket, lock); the text names the path.
class MessagingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orn
