#pragma once

// Mixed into a positioned component that wants taps. The game sends tap-down to the topmost
// tappable component under a press, then tap-up to that same component when the press is
// released over it, or tap-cancel when it ends elsewhere or is cancelled.
class TapCallbacks {
public:
    virtual ~TapCallbacks() = default;
    virtual void onTapDown() { }
    virtual void onTapUp() { }
    virtual void onTapCancel() { }
};
