#pragma once

#include <functional>

namespace platform {

// Whether a key is held down right now, by the Windows virtual-key codes the suite uses.
// The core links no GUI library, so it cannot ask the window system itself: the window
// layer installs a provider at start, and tests install their own. Without one, no key
// reads as pressed.
class KeyboardState
{
public:
    // The virtual-key codes a provider is expected to answer at least.
    static constexpr int kShift = 0x10;
    static constexpr int kControl = 0x11;
    static constexpr int kAlt = 0x12;

    using Provider = std::function<bool(int virtualKey)>;

    static bool isKeyDown(int virtualKey);
    // An empty provider returns to "nothing pressed".
    static void setProvider(Provider provider);
};

} // namespace platform
