#pragma once

#include <expected>
#include <string>

namespace talmire::testsupport {

// The error a result holds, or "(succeeded)" when it holds a value: a table test that reads the
// error of a result that wrongly succeeded then fails instead of reading what is not there.
template <class T>
std::string errorOf(const std::expected<T, std::string>& result) {
    return result ? std::string("(succeeded)") : result.error();
}

}  // namespace talmire::testsupport
