// SDL's process-wide state for the audio tests: shut down after the last test, so that it is
// not mistaken for a leak.
#include <SDL.h>
#include <gtest/gtest.h>

// SDL opens a D-Bus connection when its audio starts (under Xvfb, where a bus is reachable) and,
// by design, never calls dbus_shutdown, so libdbus keeps a read buffer for the process's life.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

class SdlShutdown final : public ::testing::Environment {
public:
    void TearDown() override { SDL_Quit(); }
};

[[maybe_unused]] ::testing::Environment* const sdlShutdown = ::testing::AddGlobalTestEnvironment(new SdlShutdown);

}  // namespace
