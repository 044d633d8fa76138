#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace talmire::audio {

// Where the music director gets track files. Tracks are named by their asset path
// ("audio/music/..."). Every call must answer at once, without waiting for a download.
class TrackSource {
public:
    virtual ~TrackSource() = default;
    // The local file of a track when it is ready to play.
    virtual std::optional<std::filesystem::path> trackPath(const std::string& file) = 0;
    // The tracks that will be needed, in the order they will play.
    virtual void setWanted(const std::vector<std::string>& files) = 0;
    // A file handed out by trackPath could not be opened by the player.
    virtual void markBroken(const std::string& file) = 0;
    // The track cannot be provided during this run.
    virtual bool isFailed(const std::string& file) = 0;
};

}  // namespace talmire::audio
