// Twips, the unit Zelmo's windows, dialog pages and stored positions are measured in.
#pragma once

namespace zelmo::language {

// Twips to a device-independent pixel: 1440 twips make an inch of 96 pixels.
inline constexpr int kTwipsPerPixel = 15;

}  // namespace zelmo::language
