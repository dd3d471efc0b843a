#pragma once
// Typed key/value preferences kept in a file in the data directory. (Skeleton.)
#include <string>

namespace eng {

class Preferences {
public:
    explicit Preferences(std::string file);

private:
    std::string file_;
};

}  // namespace eng
