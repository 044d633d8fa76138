/*
 * Tests two widgets. ConnectionOverlay is checked for its visibility, detail text and exit buttons
 * across states and attempts. ReLoginPrompt is checked to refuse an empty password, to clear the
 * field after a submit, and to reset on both show and hide.
 */
#include <gtest/gtest.h>

#include "app/session/ConnectionOverlay.h"
#include "app/world/ReLoginPrompt.h"

namespace talmire::app {
namespace {

TEST(ConnectionOverlay, ShowsTheAttemptAndOffersAnExitFromTheFourth) {
    struct Case {
        int state;
        int attempt;
        bool visible;
        const char* detail;
        bool exits;
    };
    // The rows run in order on one overlay, so each row also checks that update overwrites the row
    // before. For example, {4,4} shows both exit buttons and the next row {1,9} hides them. An
    // attempt of 0 still reads "Attempt 1".
    const Case cases[] = {
        {4, 0, true, "Attempt 1", false}, {4, 3, true, "Attempt 3", false}, {4, 4, true, "Attempt 4", true},
        {1, 9, true, "", false},          {2, 0, true, "", false},          {3, 7, false, "", false},
        {5, 7, false, "", false},
    };
    ConnectionOverlay overlay;
    EXPECT_FALSE(overlay.visible);
    for (const Case& c : cases) {
        overlay.update(c.state, c.attempt);
        EXPECT_EQ(overlay.visible, c.visible) << c.state << "/" << c.attempt;
        EXPECT_EQ(overlay.detail->text, c.detail) << c.state << "/" << c.attempt;
        EXPECT_EQ(overlay.logOutButton->visible, c.exits) << c.state << "/" << c.attempt;
        EXPECT_EQ(overlay.quitButton->visible, c.exits) << c.state << "/" << c.attempt;
    }
}

TEST(ReLoginPrompt, RefusesAnEmptyPasswordAndEmptiesTheFieldOnEverySubmit) {
    ReLoginPrompt prompt;
    std::vector<std::string> submitted;
    prompt.onSubmit = [&](std::string& password) { submitted.push_back(password); };
    EXPECT_FALSE(prompt.visible);
    prompt.show("ayla");
    EXPECT_TRUE(prompt.visible);
    EXPECT_EQ(prompt.userLabel->text, "ayla");

    // With the field empty, submit only sets the status and never calls onSubmit.
    prompt.submit();
    EXPECT_EQ(prompt.statusLabel->text, "Enter your password.");
    EXPECT_TRUE(submitted.empty());

    prompt.password->setText("secret");
    prompt.submit();
    EXPECT_EQ(submitted, std::vector<std::string>{"secret"});
    EXPECT_EQ(prompt.statusLabel->text, "Logging in...");
    EXPECT_TRUE(prompt.password->text.empty());

    prompt.setStatus("Server says no.");
    prompt.password->setText("again");
    prompt.show("ayla");  // a new showing starts empty
    EXPECT_TRUE(prompt.password->text.empty());
    EXPECT_EQ(prompt.statusLabel->text, "");
    // Hiding also clears the field, not just a later show.
    prompt.password->setText("left over");
    prompt.hide();
    EXPECT_FALSE(prompt.visible);
    EXPECT_TRUE(prompt.password->text.empty());
}

}  // namespace
}  // namespace talmire::app
