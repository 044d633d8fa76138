#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "game/account/AccountCharacters.h"
#include "game/world/Character.h"
#include "game/records/ObjectReader.h"

namespace talmire::game {

// The five appearance choices of the creation form.
enum class AppearanceKind : int {
    BodyType = 0,
    Race = 1,
    SkinTone = 2,
    HairStyle = 3,
    HairColor = 4,
};

// Total minus the sum of the values; negative when too many points are spent.
int pointsLeft(const std::vector<int>& values, const PointRule& rule);
// Moves one value by delta within min..max; raising needs the points to be left. False, and
// nothing changed, when the move is refused.
bool adjustPoints(std::vector<int>& values, const PointRule& rule, std::size_t index, int delta);

// The state of the character creation form.
class CreateForm {
public:
    explicit CreateForm(CreationOptions&& options);

    unsigned optionCount(int kind) const;
    void cycle(int kind, int step);
    const std::vector<std::string>& hairStylesForBody() const;
    std::string selectionLabel(int kind) const;
    LayeredAppearance previewAppearance() const;

    const std::string& selection(AppearanceKind kind) const { return selections[static_cast<std::size_t>(kind)]; }

    std::string name;  // as typed; the scene writes it before checking and sending
    CreationOptions options;
    std::array<std::string, 5> selections;  // keys, indexed by AppearanceKind
    std::vector<int> stat_values;
    std::vector<int> skill_values;
};

// Empty texts where the form is fine.
struct CreateFormErrors {
    std::string name;
    std::string stats;
    std::string skills;

    friend bool operator==(const CreateFormErrors&, const CreateFormErrors&) = default;
};

CreateFormErrors validateCreateForm(const CreateForm& form);
// The body of the create request.
json createCharacterPayload(const CreateForm& form);

}  // namespace talmire::game
