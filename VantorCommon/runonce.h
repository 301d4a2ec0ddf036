#pragma once

#include <functional>

// Runs a hook that makes something the first time it is needed, and never again. The hook is
// cleared before it runs, so that what it makes can already be asked for while it runs without
// running it a second time.
inline void runOnce(std::function<void()>& hook)
{
    if (!hook)
        return;
    const std::function<void()> make = std::move(hook);
    hook = nullptr;
    make();
}
