#pragma once

#include <string>

namespace kx4::os
{

// The system's words for an error number, as strerror gives them but safe on any thread.
std::string ErrorText(int error);

} // namespace kx4::os
