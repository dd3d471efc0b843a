#pragma once
// Application services: data directory, quit, target frame rate, vibration, web addresses. (Skeleton.)
#include <string>

namespace eng {

class Engine;

class Application {
public:
    Application(Engine& engine, std::string dataDir);
    const std::string& persistentDataPath() const { return dataDir_; }

private:
    Engine& engine_;
    std::string dataDir_;
};

}  // namespace eng
