/*
 * Dumps a payload compactly, replacing invalid UTF-8 rather than throwing.
 */
#include "game/records/PayloadText.h"

namespace talmire::game {

std::string payloadText(const core::json& payload) {
    return payload.dump(-1, ' ', /*ensure_ascii=*/false, core::json::error_handler_t::replace);
}

}  // namespace talmire::game
