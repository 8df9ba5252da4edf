// Picture loading: decoder first, at the size the control shows, then the
// control's own share of the pixels.
#include "LoadPicture.h"

#include "platform/pictures/JpegImage.h"
#include "platform/ui/Picture.h"

void LoadPicture(platform::JpegImage& decoder, const std::string& path, platform::Picture& target,
                 platform::JpegImage::Decoding decoding)
{
    decoder.LoadFromFile(path, target.ShownSize(), decoding);
    target.Assign(decoder);
}
