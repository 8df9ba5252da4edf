// Picture loading: decoder first, then the control's own copy.
#include "LoadPicture.h"

#include "platform/JpegImage.h"
#include "platform/Picture.h"

void LoadPicture(platform::JpegImage& decoder, const std::string& path, platform::Picture& target)
{
    decoder.LoadFromFile(path);
    target.Assign(decoder);
}
