#pragma once
// A window that takes the language switched on the workspace while it is
// open (or loaded hidden): its captions, column headers, tools and message
// table become those it has when it is opened in that language, and what it
// shows of the race stays.
#include <cstdint>

namespace vk {

class WindowRegistry;

class FollowsLanguage {
public:
    virtual ~FollowsLanguage() = default;
    // `idioma` 1 Castilian, 2 English.
    virtual void followLanguage(uint8_t idioma) = 0;
};

// Every window on `registry` that follows the language takes `idioma`.
void followLanguage(const WindowRegistry& registry, uint8_t idioma);

}  // namespace vk
