// The one way every picture of the program is loaded from the Data folder.
#pragma once

#include <string>

namespace platform {
class JpegImage;
class Picture;
}  // namespace platform

// Reads the file anew into the window unit's decoder, then hands the decoded
// picture to the control, which keeps a copy of its own.
void LoadPicture(platform::JpegImage& decoder, const std::string& path, platform::Picture& target);
