/*
 * Holds session cookies in a name-ordered map. Cookies from replies come in through store and
 * cookies from saved text through parse; both pass each pair to set, which trims it and replaces
 * any cookie of the same name. header writes the cookies back in the form parse reads.
 */
#include "net/CookieJar.h"

#include "net/HttpClient.h"

namespace talmire::net {

namespace {

constexpr std::string_view kSpaces = " \t\n\v\f\r";

}  // namespace

std::string trimSpaces(std::string_view text) {
    const auto begin = text.find_first_not_of(kSpaces);
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(kSpaces);
    return std::string(text.substr(begin, end - begin + 1));
}

void CookieJar::store(const HttpResponse& response) {
    for (const auto& [name, value] : response.headers) {
        if (!equalsIgnoringCase(name, "set-cookie")) continue;
        set(std::string_view(value).substr(0, value.find(';')));
    }
}

void CookieJar::set(std::string_view text) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return;
    std::string name = trimSpaces(text.substr(0, equals));
    if (name.empty()) return;
    // Assigning through the map replaces an earlier value of the same name.
    cookies[std::move(name)] = trimSpaces(text.substr(equals + 1));
}

std::string CookieJar::header() const {
    std::string text;
    for (const auto& [name, value] : cookies) {
        if (!text.empty()) text += "; ";
        text += name;
        text += '=';
        text += value;
    }
    return text;
}

CookieJar CookieJar::parse(std::string_view text) {
    CookieJar jar;
    std::size_t start = 0;
    // The `<=` also reads the last piece when the text does not end in ';'. For "a=1; b=2" the
    // pieces are "a=1" and " b=2". An empty text gives one empty piece, which set ignores.
    while (start <= text.size()) {
        auto end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        jar.set(text.substr(start, end - start));
        start = end + 1;
    }
    return jar;
}

}  // namespace talmire::net
