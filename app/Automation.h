#pragma once
// Automation scripts: one command a line, '#' starts a comment.
//
//   wait 30f            frames, 0 to kMaxFrames
//   wait 1.5s           seconds of game time, 0 to kMaxWaitSeconds
//   tap Canvas/Bar/priceButton    the centre of one active object (a full path or a unique tail of one)
//   tap? Canvas/Bar/priceButton   the same when exactly one active object matches; nothing when none does
//   tap-at 360 640      a point of the 720x1280 reference canvas: x from its left edge, y from its BOTTOM
//                       edge (the canvas counts up, as the interface's anchors do); coordinates within
//                       +-kMaxCoordinate
//   drag 100 600 400 600 20      from, to (same origin), over 1 to kMaxDragFrames frames
//   wheel -1            -kMaxWheel to kMaxWheel
//   key escape          a key name as SDL knows it, in any case
//   screenshot out.png
//   snapshot state.json
//   quit
//
// Numbers are finite decimals within their bounds; "nan", "inf" and out-of-range values are bad lines.
// Input goes through the real input path: a tap is a press on one frame and a release on the next.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Math.h"

namespace eng {
class Engine;
class Input;
class GameObject;
}  // namespace eng

namespace app {

inline constexpr double kMaxWaitSeconds = 1'000'000;  // eleven and a half days of game time
inline constexpr double kMaxCoordinate = 10'000;
inline constexpr int kMaxDragFrames = 100'000;
inline constexpr double kMaxWheel = 100;

struct ScriptCommand {
    enum class Kind {
        WaitFrames,
        WaitSeconds,
        Tap,
        TapIfActive,
        TapAt,
        Drag,
        Wheel,
        Key,
        Screenshot,
        Snapshot,
        Quit
    };
    Kind kind = Kind::Quit;
    int line = 0;
    std::string text;  // path, key name or file
    double number = 0;
    eng::Vec2 from, to;
    int frames = 0;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Parses a whole script; the first bad line is reported with its number.
std::variant<std::vector<ScriptCommand>, ScriptError> ParseScript(const std::string& text);

// The active objects whose path is `path` or ends with "/" + `path`.
std::vector<eng::GameObject*> MatchObjects(eng::Engine& engine, const std::string& path);

class ScriptRunner {
  public:
    ScriptRunner(eng::Engine& engine, std::vector<ScriptCommand> commands);

    // Called once a frame after the platform's input was read: feeds input and runs commands.
    void OnFrameInput(eng::Input& input);
    // Called once a frame after drawing: writes the screenshots and snapshots asked for this frame.
    void OnBeforePresent();

    bool finished() const { return next_ >= commands_.size() && !busy(); }
    // A screenshot was asked for in this frame.
    bool screenshotPending() const { return !screenshots_.empty(); }
    // Set when a command failed: the run stops with exit code 2.
    const std::optional<ScriptError>& failure() const { return failure_; }

    std::function<bool(const std::string& file)> writeScreenshot;
    std::function<bool(const std::string& file)> writeSnapshot;

  private:
    bool busy() const { return pendingRelease_ || dragFramesLeft_ > 0 || !pendingKeyUp_.empty(); }
    void fail(const ScriptCommand& c, std::string message);
    eng::Vec2 canvasToScreen(eng::Vec2 ref) const;

    eng::Engine& engine_;
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    int64_t waitUntilFrame_ = -1;
    double waitUntilTime_ = -1;
    bool pendingRelease_ = false;
    std::string pendingKeyUp_;
    eng::Vec2 pointer_;
    int dragFramesLeft_ = 0;
    int dragFramesTotal_ = 0;
    eng::Vec2 dragFrom_, dragTo_;
    struct FileRequest {
        int line;
        std::string file;
    };
    std::vector<FileRequest> screenshots_, snapshots_;
    std::optional<ScriptError> failure_;
};

}  // namespace app
