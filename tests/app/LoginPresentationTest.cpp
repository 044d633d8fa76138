/*
 * Tests the login front end's look: the cardRect placement helper, the loginTheme colour
 * overrides, the LoginPresentation clock, its art loading and drawing, and the shipped login
 * music. The pixel tests render a frame into the window target, read it back with readPixels and
 * probe colours with the at and near helpers below. Their probe positions are offsets from the
 * card that cardRect returns for a 1280 x 720 area. The FrontEndTest fixture supplies makeApp,
 * services and step.
 */
#include "app/frontend/LoginPresentation.h"

#include <gtest/gtest.h>

#include <functional>

#include "FrontEndFixture.h"
#include "app/frontend/LoginScene.h"
#include "app/frontend/UpdateRequiredScene.h"
#include "app/ScreenshotHook.h"
#include "audio/MusicDirector.h"
#include "audio/VorbisStream.h"
#include "render/Renderer.h"
#include "ui/UiRoot.h"

namespace talmire::app {
namespace {

// In the 1280-wide cases the expected card's right edge sits 64 in from the area's right edge (816
// + 400 = 1216 = 1280 - 64) and is centred vertically ((720 - 650) / 2 = 35). At 1000 wide it is
// centred horizontally instead ((1000 - 400) / 2 = 300).
TEST(CardRect, SitsRightOnWideAreasAndCentresOnNarrowOnes) {
    struct Case {
        ui::Rect area;
        float w, h;
        ui::Rect expected;
    };
    const std::vector<Case> cases{
        {{0, 0, 1280, 720}, 400, 650, {816, 35, 400, 650}},
        {{0, 0, 1280, 720}, 460, 230, {756, 245, 460, 230}},
        {{0, 0, 1000, 720}, 400, 650, {300, 35, 400, 650}},
        {{0, 0, 300, 200}, 400, 650, {12, 12, 400, 650}},  // smaller than the card
        {{50, 60, 1280, 720}, 400, 650, {816, 35, 400, 650}},  // the area's origin is not added
    };
    for (const Case& c : cases) {
        const ui::Rect r = cardRect(c.area, c.w, c.h);
        // The area width tags each failure so the failing row can be told apart.
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.area.w;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.area.w;
        EXPECT_FLOAT_EQ(r.w, c.expected.w);
        EXPECT_FLOAT_EQ(r.h, c.expected.h);
    }
}

// loginTheme returns a copy of the base theme with its own colours and the panel texture cleared.
// An acceptColor set in the base must survive, showing that fields it does not set are carried
// over.
TEST(LoginTheme, ReplacesTheColoursAndDropsThePanelArt) {
    ui::Theme base;
    base.panelArt.texture = 7;
    base.acceptColor = 0x12345678;
    const ui::Theme theme = loginTheme(base);
    EXPECT_EQ(theme.panelArt.texture, 0);
    EXPECT_EQ(theme.textColor, 0xff2f3730u);
    EXPECT_EQ(theme.accentColor, 0xff627034u);
    EXPECT_EQ(theme.buttonPressedColor, 0xffabc7ceu);
    EXPECT_EQ(theme.acceptColor, 0x12345678u) << "colours the front end does not set stay the base's";
}

class LoginPresentationTest : public FrontEndTest {};

// The third argument is the step. A step of 250 adds only 0.1, a negative step adds nothing, and
// with the window hidden a step of 33 adds nothing either, so seconds stays at 0.1 after the first
// call.
TEST_F(LoginPresentationTest, TheClockAdvancesClampedAndFreezesWhileHidden) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    double seconds = 0;
    LoginPresentation::advance(*app, seconds, 250);
    EXPECT_DOUBLE_EQ(seconds, 0.1);
    LoginPresentation::advance(*app, seconds, -5);
    EXPECT_DOUBLE_EQ(seconds, 0.1);
    app->windowHidden = true;
    LoginPresentation::advance(*app, seconds, 33);
    EXPECT_DOUBLE_EQ(seconds, 0.1);
}

// With the fixture's assets, both textures load to non-zero handles and both fonts are found.
TEST_F(LoginPresentationTest, LoadsItsArtAndFonts) {
    auto app = makeApp();
    ASSERT_TRUE(app);
    LoginPresentation presentation(*app);
    EXPECT_NE(presentation.backgroundTexture(), 0);
    EXPECT_NE(presentation.mistTexture(), 0);
    EXPECT_TRUE(presentation.hasTitleFont());
    EXPECT_TRUE(presentation.hasSubtitleFont());
}

TEST_F(LoginPresentationTest, AMissingBackgroundIsLoggedAndTheRestStillDraws) {
    // The app is built through createApp rather than makeApp so that assetsDir can point at an
    // empty folder before the presentation loads.
    AppConfig settings = config();
    auto app = createApp(settings);
    ASSERT_TRUE(app) << app.error();
    (*app)->assetsDir = folder->path();  // no art and no fonts here
    ::testing::internal::CaptureStderr();
    // Stderr is captured only around the constructor, so the warning checked below comes from
    // loading alone.
    LoginPresentation presentation(**app);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("[warn] cannot open"), std::string::npos) << logged;
    EXPECT_EQ(presentation.backgroundTexture(), 0);
    EXPECT_FALSE(presentation.hasTitleFont());
    presentation.draw({816, 35, 400, 650}, true, "Body", 1.0);  // falls back to the UI font
}

// A front-end screen enters with the login look even when the app has no music director.
TEST_F(LoginPresentationTest, FrontEndScreensEnterWithoutMusic) {
    // Each case makes one front-end scene and knows how to reach its UiRoot, because the two scene
    // types each expose ui() on their own class.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Scene>(Services&)> make;
        std::function<ui::UiRoot&(Scene&)> ui;
    };
    const Case cases[] = {
        {"login", [](Services& s) { return std::make_unique<LoginScene>(s, "", ""); },
         [](Scene& scene) -> ui::UiRoot& { return static_cast<LoginScene&>(scene).ui(); }},
        {"update required", [](Services& s) { return std::make_unique<UpdateRequiredScene>(s, "", ""); },
         [](Scene& scene) -> ui::UiRoot& { return static_cast<UpdateRequiredScene&>(scene).ui(); }},
    };
    for (const Case& c : cases) {
        auto app = makeApp();
        ASSERT_TRUE(app);
        // The music director is moved out before the push so the scene enters with app->music
        // empty, then put back before step runs a frame.
        auto music = std::move(app->music);
        app->push(c.make(services));
        app->applySceneOps();
        ASSERT_EQ(app->scenes.size(), 1u) << c.name;
        ui::UiRoot& root = c.ui(*app->scenes.back());
        // Entering applied the login theme, checked through its text colour, and left some widget
        // focused.
        EXPECT_EQ(root.theme.textColor, loginTheme({}).textColor) << c.name;
        EXPECT_NE(root.focus(), nullptr) << c.name;
        app->music = std::move(music);  // the frame loop needs one
        step(*app);
    }
}

// Reads one RGBA pixel and packs its first three bytes, the first in the low byte; alpha is
// dropped. Rows are width * 4 bytes apart, so (x, y) starts at byte (y * width + x) * 4.
std::uint32_t at(const assets::Image& image, int x, int y) {
    const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return p[0] | p[1] << 8 | p[2] << 16;
}

// True when each channel of a value packed by at lies within tolerance of r, g and b, taking r
// from the low byte.
bool near(std::uint32_t rgb, int r, int g, int b, int tolerance = 6) {
    return std::abs(static_cast<int>(rgb & 0xff) - r) <= tolerance &&
           std::abs(static_cast<int>(rgb >> 8 & 0xff) - g) <= tolerance &&
           std::abs(static_cast<int>(rgb >> 16 & 0xff) - b) <= tolerance;
}

// The drawn login screen, read back: the card where cardRect puts it, the title in its column.
TEST_F(LoginPresentationTest, TheLoginScreenDrawsItsCardAndTitleWhereCardRectSays) {
    auto app = makeApp(false);
    ASSERT_TRUE(app);
    auto made = std::make_unique<LoginScene>(services, "", "Welcome back.");
    app->push(std::move(made));
    step(*app);
    step(*app);
    // Read the frame before present shows it: render once more into the window target.
    app->renderer->setTarget(0);
    app->renderer->clear(0xff000000);
    for (auto& scene : app->scenes) scene->render(*app, *app->renderer);
    // Reads back the whole 1280 x 720 window; image holds an error instead if readback fails.
    auto image = app->renderer->readPixels(0, 0, 1280, 720);
    ASSERT_TRUE(image) << image.error();
    // For a 1280 x 720 area the 400 x 650 card sits at x 816, y 35; the probes below are offsets
    // from it.
    const ui::Rect card = cardRect({0, 0, 1280, 720}, 400, 650);
    ASSERT_FLOAT_EQ(card.x, 816);

    // The card's dark frame, its shadow beyond it, and the light banded inner box.
    EXPECT_TRUE(near(at(*image, static_cast<int>(card.x) + 4, static_cast<int>(card.y) + 300), 0x30, 0x2b, 0x20));
    EXPECT_TRUE(near(at(*image, static_cast<int>(card.x) + 15, static_cast<int>(card.y) + 16), 246, 238, 217));
    EXPECT_TRUE(near(at(*image, static_cast<int>(card.x) + 15, static_cast<int>(card.y + card.h) - 16), 239, 231, 210));
    // A pixel four to the left of the card, at the same height as the frame probe, must not match
    // the frame colour.
    EXPECT_FALSE(near(at(*image, static_cast<int>(card.x) - 4, static_cast<int>(card.y) + 300), 0x30, 0x2b, 0x20))
        << "nothing of the card left of it";

    // The title "Talmire" in light blue, centred in the column left of the card.
    const float cw = std::max(card.x - 80, 300.0f);
    int titlePixels = 0, titleLeft = 1280, titleRight = 0;
    // Scans 80 rows from y 115 (0.16 * 720, truncated) across the column. It counts pixels within
    // 20 of the title colour and tracks the leftmost and rightmost matching x.
    for (int y = static_cast<int>(0.16f * 720); y < static_cast<int>(0.16f * 720) + 80; ++y)
        for (int x = 40; x < static_cast<int>(40 + cw); ++x)
            if (near(at(*image, x, y), 0xf1, 0xe0, 0xb5, 20)) {
                ++titlePixels;
                titleLeft = std::min(titleLeft, x);
                titleRight = std::max(titleRight, x);
            }
    EXPECT_GT(titlePixels, 200);
    // The midpoint of the matched pixels must fall within 12 of 40 + 736 / 2 = 408.
    EXPECT_NEAR((titleLeft + titleRight) / 2.0, 40 + cw / 2, 12) << "centred in the title column";

    // The rule under the title.
    const int ruleX = static_cast<int>(40 + 0.5f * cw), ruleY = static_cast<int>(0.28f * 720);
    int ruleRed = 0;
    for (int y = ruleY - 1; y <= ruleY + 2; ++y)
        ruleRed = std::max(ruleRed, static_cast<int>(at(*image, ruleX, y) & 0xff));
    EXPECT_GT(ruleRed, static_cast<int>(at(*image, ruleX, ruleY - 6) & 0xff) + 30)
        << "the golden rule shows over the sky";

    // Kept for people to look at.
    const auto shot = std::filesystem::path(TALMIRE_TEST_ARTEFACTS) / "login-screen.png";
    // The PNG goes under the TALMIRE_TEST_ARTEFACTS folder, and a failed write fails the test.
    auto written = writeScreenshotPng(*app->renderer, shot);
    EXPECT_TRUE(written) << written.error();
}

// A long body is wrapped and cut: only lines starting above card.y + 572 are drawn.
TEST_F(LoginPresentationTest, ALongBodyKeepsToItsBandAboveTheFooter) {
    auto app = makeApp(false);
    ASSERT_TRUE(app);
    LoginPresentation presentation(*app);
    const ui::Rect card = cardRect({0, 0, 1280, 720}, 400, 650);
    std::string body;
    // Sixty repeats give far more text than the band can hold, so the text both wraps and gets
    // cut.
    for (int i = 0; i < 60; ++i) body += "wrapped words ";
    app->renderer->setTarget(0);
    presentation.draw(card, true, body, 0);
    auto image = app->renderer->readPixels(0, 0, 1280, 720);
    ASSERT_TRUE(image) << image.error();
    // Body text is dark blue (0x70, 0x46, 0x2e); nothing else on the card is.
    auto bodyPixels = [&](float top, float bottom) {
        int count = 0;
        for (int y = static_cast<int>(card.y + top); y < static_cast<int>(card.y + bottom); ++y)
            for (int x = static_cast<int>(card.x + 36); x < static_cast<int>(card.x + card.w - 36); ++x)
                count += near(at(*image, x, y), 0x70, 0x46, 0x2e, 30);
        return count;
    };
    // With card.y at 35, the band 531 to 560 is window rows 566 to 595, where the last drawn lines
    // sit. The range 600 to 640 lies past the 572 cut-off.
    EXPECT_GT(bodyPixels(531, 560), 50);
    EXPECT_EQ(bodyPixels(160, 525), 0) << "nothing above the band";
    EXPECT_EQ(bodyPixels(600, 640), 0) << "lines starting below card.y + 572 are dropped";
}

// The theme the front-end scenes start is shipped, and the music player can stream it.
TEST(LoginTheme, TheShippedMusicStreamsAndIsNotSilent) {
    // TALMIRE_SOURCE_DIR locates the source tree, so the test opens the file that ships and
    // decodes it at 44100 Hz in stereo.
    const auto path = std::filesystem::path(TALMIRE_SOURCE_DIR) / "assets_ui" / "audio" / "login_theme.ogg";
    auto stream = audio::VorbisStream::open(path, 44100, 2);
    ASSERT_TRUE(stream) << "status " << static_cast<int>(stream.error());
    // Room for four seconds of interleaved stereo: 44100 frames * 2 channels * 4 seconds.
    std::vector<float> frames(44100 * 2 * 4);
    // read takes a frame count and returns how many frames it filled. A full 176400 means the
    // track lasts at least four seconds.
    const int read = (*stream)->read(frames.data(), 44100 * 4);
    EXPECT_EQ(read, 44100 * 4);
    float peak = 0;
    for (float f : frames) peak = std::max(peak, std::abs(f));
    // A peak above 0.05 rules out silence, and a peak at most 1.0 keeps the samples within the
    // normal float range.
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
}

}  // namespace
}  // namespace talmire::app
