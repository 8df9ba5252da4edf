// The one way every picture of the program is loaded from the Data folder.
#pragma once

#include "platform/pictures/JpegImage.h"

#include <string>

namespace platform {
class Picture;
}  // namespace platform

// Loads the file into the window unit's decoder, decoded no larger than the
// control can show it, then hands the picture to the control, which keeps it
// as its own. Every load reads the file anew; pixels decoded from the very
// same bytes are shared rather than decoded again.
//
// A window that is seldom opened lets the decoding wait for its first
// showing: the file is still read and checked now.
void LoadPicture(platform::JpegImage& decoder, const std::string& path, platform::Picture& target,
                 platform::JpegImage::Decoding decoding = platform::JpegImage::Decoding::Now);
