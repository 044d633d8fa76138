/*
 * Checks the per-station recipe book and its change counter, the readers that turn server JSON
 * into recipes, lists and learned recipes, and the party readers with the parsers that pull a name
 * out of fixed notice texts. Expected errors are compared as text, through testsupport::errorOf
 * where a table drives the cases.
 */
#include <gtest/gtest.h>

#include "game/crafting/KnownRecipes.h"
#include "game/social/Party.h"
#include "support/ErrorOf.h"

namespace talmire::game {
namespace {

using core::json;

// A set with only a default-built recipe leaves the list empty and version at 0. Each of the two
// sets of "nail" raises it, the identical second one too. add refuses a recipe the station already
// has and refuses FarmPlot here, while Cooking accepts it, bringing version to 3. An out-of-range
// kind lists nothing.
TEST(KnownRecipes, SetAddAndList) {
    KnownRecipes known;
    known.set(StationKind::FarmPlot, {Recipe{}});
    EXPECT_EQ(known.version, 0);
    EXPECT_TRUE(known.listFor(StationKind::FarmPlot).empty());
    EXPECT_TRUE(known.listFor(static_cast<StationKind>(-1)).empty());

    Recipe nail;
    nail.recipe_id = "nail";
    known.set(StationKind::Smithing, {nail});
    known.set(StationKind::Smithing, {nail});
    EXPECT_EQ(known.version, 2);
    EXPECT_FALSE(known.add(StationKind::Smithing, nail));
    EXPECT_FALSE(known.add(StationKind::FarmPlot, nail));
    EXPECT_TRUE(known.add(StationKind::Cooking, nail));
    EXPECT_EQ(known.version, 3);
    EXPECT_EQ(known.listFor(StationKind::Cooking).size(), 1u);
}

// An ingredient slot without an item id is skipped even when it has a quantity, so slot 2
// vanishes. A missing quantity defaults to 1, as does output_quantity.
TEST(KnownRecipes, ReadRecipe) {
    auto recipe = readRecipe(json::parse(R"({"id":"x","recipe_id":"r","name":"Nail",
        "ingredient_1_item_id":"ore","ingredient_1_qty":2,"ingredient_2_qty":9,
        "ingredient_3_item_id":"coal","ingredient_3_name":"Coal","ingredient_3_image":"coal.png",
        "output_item_id":"nail","required_smithing_level":3,"craft_duration_ms":1500})"),
                             StationKind::Smithing);
    ASSERT_TRUE(recipe) << recipe.error();
    EXPECT_EQ(recipe->recipe_id, "r");
    ASSERT_EQ(recipe->ingredients.size(), 2u);
    EXPECT_EQ(recipe->ingredients[0].qty, 2);
    EXPECT_EQ(recipe->ingredients[1].item_id, "coal");
    EXPECT_EQ(recipe->ingredients[1].qty, 1);
    EXPECT_EQ(recipe->ingredients[1].image, "coal.png");
    EXPECT_EQ(recipe->output_quantity, 1);
    EXPECT_EQ(recipe->required_level, 3);
    EXPECT_EQ(recipe->duration_ms, 1500);

    // A null recipe_id falls back to id, and id itself is required.
    EXPECT_EQ(readRecipe(json::parse(R"({"id":"x","recipe_id":null})"), StationKind::Cooking)->recipe_id, "x");
    EXPECT_EQ(readRecipe(json::parse(R"({"name":"n"})"), StationKind::Cooking).error(), "missing 'id'");
    // Alchemy brew time is in minutes: 3 gives 180,000 ms, and the conversion saturates at the
    // int64 maximum. Farm plots take no duration from craft_duration_ms.
    EXPECT_EQ(readRecipe(json::parse(R"({"id":"a","brew_time_minutes":3})"), StationKind::Alchemy)->duration_ms, 180000);
    EXPECT_EQ(readRecipe(json::parse(R"({"id":"a","brew_time_minutes":9223372036854775807})"), StationKind::Alchemy)
                  ->duration_ms,
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(readRecipe(json::parse(R"({"id":"a","craft_duration_ms":5})"), StationKind::FarmPlot)->duration_ms, 0);
}

// Smelting reads "recipes" and Smithing reads "knownRecipes". Entries without an id, and
// non-objects, are skipped, and an array payload gives an empty list.
TEST(KnownRecipes, ReadListsAndLearnedRecipes) {
    const json payload = json::parse(R"({"recipes":[{"id":"s"}],"knownRecipes":[{"id":"k"},{"name":"no id"},5]})");
    ASSERT_EQ(readRecipeList(payload, StationKind::Smelting).size(), 1u);
    EXPECT_EQ(readRecipeList(payload, StationKind::Smelting)[0].recipe_id, "s");
    ASSERT_EQ(readRecipeList(payload, StationKind::Smithing).size(), 1u);
    EXPECT_EQ(readRecipeList(payload, StationKind::Smithing)[0].recipe_id, "k");
    EXPECT_TRUE(readRecipeList(json::array(), StationKind::Smithing).empty());

    const std::pair<const char*, const char*> errors[] = {
        {R"({"recipe_type":"smelting","id":"a"})", "unknown recipe_type 'smelting'"},
        {R"({"id":"a"})", "missing 'recipe_type'"},
        {R"({"recipe_type":"cooking"})", "missing 'id'"},
    };
    for (const auto& [text, error] : errors) EXPECT_EQ(testsupport::errorOf(readLearnRecipe(json::parse(text))), error) << text;
    // A cooking recipe takes its duration from cook_duration_ms.
    const auto learned = readLearnRecipe(json::parse(R"({"recipe_type":"cooking","id":"stew","cook_duration_ms":40})"));
    ASSERT_TRUE(learned);
    EXPECT_EQ(learned->kind, StationKind::Cooking);
    EXPECT_EQ(learned->recipe.duration_ms, 40);
}

TEST(PartyReaders, ReadersAndNotices) {
    // A members field that is absent, null or an object gives one shared error.
    const std::pair<const char*, const char*> errors[] = {
        {R"({"party_id":"p"})", "party update has no members array"},
        {R"({"party_id":"p","members":null})", "party update has no members array"},
        {R"({"party_id":"p","members":{}})", "party update has no members array"},
        {R"({"party_id":"p","members":[5]})", "party member is not an object"},
        {R"({"party_id":{},"members":[]})", "field 'party_id' has the wrong type"},
        {R"("{nope")", "invalid JSON"},
    };
    // A JSON string value is read as JSON text: "{nope" fails as invalid, while the string built
    // below holds valid text and reads.
    for (const auto& [text, error] : errors) EXPECT_EQ(testsupport::errorOf(readPartyUpdate(json::parse(text))), error) << text;
    const auto party = readPartyUpdate(json(R"({"party_id":"p","leader_id":"a","members":[{"id":"a","zone_id":"z"}]})"));
    ASSERT_TRUE(party);
    EXPECT_EQ(party->members[0].zone_id, "z");
    EXPECT_EQ(readPartyInvite(json::parse(R"({"inviter_name":"Bo"})"))->inviter_name, "Bo");
    EXPECT_EQ(readPartyError(json::parse(R"([])")).error(), "party error is not an object");

    // The invite-error check is an exact, case-sensitive match.
    EXPECT_TRUE(isPartyInviteError("The party invite has expired."));
    EXPECT_FALSE(isPartyInviteError("the party invite has expired."));

    // Each parser matches the fixed text on both sides of the name, final full stop included. It
    // gives no value for an empty name or a missing ending.
    EXPECT_EQ(partyInviteSentName("Invite sent to Ann."), "Ann");
    EXPECT_FALSE(partyInviteSentName("Invite sent to ."));
    EXPECT_EQ(partyDeclinedName("Bo declined the party invite."), "Bo");
    EXPECT_FALSE(partyDeclinedName(" declined the party invite."));
    EXPECT_EQ(partyInviteExpiredName("Your party invite to Cy expired."), "Cy");
    EXPECT_EQ(partyRemovedByName("You were removed from the party by Di."), "Di");
    EXPECT_FALSE(partyRemovedByName("You were removed from the party by Di"));
}

}  // namespace
}  // namespace talmire::game
