#pragma once

#include <string>

namespace talmire::app {

// Opens the address in the system's browser; a failure is logged.
void openUrl(const std::string& url);

}  // namespace talmire::app
