// macOS: the window's content view is layer-backed and clipped to rounded
// corners, over a clear, shadowed window.

#include "ui/look/NativeWindowRounding.h"

#import <Cocoa/Cocoa.h>
#import <QuartzCore/QuartzCore.h>

namespace sorvane::NativeWindowRounding
{

bool isAvailable() noexcept
{
    return true;
}

bool apply (juce::ComponentPeer& peer)
{
    auto* view = static_cast<NSView*> (peer.getNativeHandle());
    NSWindow* window = view != nil ? [view window] : nil;
    if (window == nil)
        return false;

    [window setOpaque: NO];
    [window setBackgroundColor: [NSColor clearColor]];
    [window setHasShadow: YES];

    NSView* contentView = [window contentView];
    [contentView setWantsLayer: YES];
    [[contentView layer] setCornerRadius: kCornerRadius];
    [[contentView layer] setMasksToBounds: YES];
    return true;
}

} // namespace sorvane::NativeWindowRounding
