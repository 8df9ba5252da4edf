// Loading pictures: absurd sizes refused before memory is taken, valid files
// decoded to their size, and the control's own copy of a picture. The error
// texts of files that can't be read or decoded are the data-file table's.
#include "support/Files.h"
#include "support/Program.h"

#include "app/LoadPicture.h"
#include "platform/core/Error.h"
#include "platform/ui/Form.h"
#include "platform/pictures/JpegImage.h"
#include "platform/core/Paths.h"
#include "platform/ui/Picture.h"

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The message a load fails with, or "" when it succeeds.
std::string LoadError(const std::string& programPath)
{
    platform::JpegImage jpeg;
    try {
        jpeg.LoadFromFile(programPath);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return {};
}

class PictureLoading : public ProgramTest {};

// A header that declares a picture of 60000 × 60000 (about 10 GB of pixels,
// and 65500, the largest side libjpeg itself accepts)
// must be refused from the header alone with the decoder's "image too big"
// number, before any buffer is allocated for it (an attempt would either take
// the memory or fail later with a different number).
TEST_F(PictureLoading, HugeDeclaredPictureIsRefusedFromItsHeader)
{
    Bytes bytes = ReadBytes(Scratch() / "Data/Pics/leer.jpg");
    for (QSize size : {QSize(60000, 60000), QSize(65500, 65500)}) {
        ASSERT_TRUE(DeclareSize(bytes, size)) << "no frame header in leer.jpg";
        ASSERT_EQ(DeclaredSize(bytes), size);
        WriteBytes(Scratch() / "Data/Pics/huge.jpg", bytes);
        EXPECT_EQ(LoadError("Data\\Pics\\huge.jpg"), "JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG))
            << size.width() << " x " << size.height();
    }
}

// Every picture of the data folder decodes to the size its header declares;
// a picture that is not square catches width and height swapped.
TEST_F(PictureLoading, ValidFilesDecodeToTheirDeclaredSize)
{
    bool sawNonSquare = false;
    for (const char* path : {"Data\\Pics\\leer.jpg", "Data\\Pics\\Back\\backL.jpg", "Data\\Pics\\Back\\backS.jpg",
                             "Data\\Pics\\Back\\backR_1.jpg", "Data\\Pics\\Produkte\\01.jpg",
                             "Data\\Pics\\Produkte\\18.jpg"}) {
        const QSize declared = DeclaredSize(ReadBytes(Scratch() / platform::HostPath(path)));
        ASSERT_TRUE(declared.isValid()) << path;
        sawNonSquare |= declared.width() != declared.height();
        platform::JpegImage jpeg;
        jpeg.LoadFromFile(path);
        EXPECT_FALSE(jpeg.Empty()) << path;
        EXPECT_EQ(jpeg.Picture().size(), declared) << path;
    }
    EXPECT_TRUE(sawNonSquare);
}

// The picture's colours come through: a decode is not just a buffer of the
// right size. The card back and the board background differ somewhere, and
// a picture decodes to the same pixels every time.
TEST_F(PictureLoading, DecodingIsRepeatableAndKeepsThePicturesContent)
{
    platform::JpegImage a, b;
    a.LoadFromFile("Data\\Pics\\Produkte\\01.jpg");
    b.LoadFromFile("Data\\Pics\\Produkte\\01.jpg");
    EXPECT_EQ(a.Picture(), b.Picture());
    b.LoadFromFile("Data\\Pics\\Produkte\\02.jpg");
    ASSERT_EQ(a.Picture().size(), b.Picture().size());
    EXPECT_NE(a.Picture(), b.Picture());
    const QImage& p = a.Picture();
    EXPECT_NE(p.pixel(0, 0), p.pixel(p.width() / 2, p.height() / 2)) << "a flat picture: nothing decoded";
}

// Loading another file into the same decoder must leave the picture a
// control already shows as it was: the control holds its own copy.
TEST_F(PictureLoading, ControlKeepsItsOwnCopyWhenTheDecoderLoadsAnotherFile)
{
    platform::Form form("pictures");
    platform::Picture first(form), second(form);
    platform::JpegImage jpeg;

    LoadPicture(jpeg, "Data\\Pics\\Produkte\\01.jpg", first);
    const QImage shownFirst = first.Image().copy();  // a deep copy to compare against
    LoadPicture(jpeg, "Data\\Pics\\Back\\backL.jpg", second);

    EXPECT_EQ(first.Image(), shownFirst);
    EXPECT_EQ(second.Image(), jpeg.Picture());
    EXPECT_NE(first.Image(), second.Image());

    // A failing load leaves both controls alone.
    EXPECT_THROW(LoadPicture(jpeg, "Data\\Pics\\none.jpg", first), platform::Error);
    EXPECT_EQ(first.Image(), shownFirst);
}

// Every load reads the file anew: a file replaced on disk between two loads
// shows its new content, nothing is cached.
TEST_F(PictureLoading, EveryLoadReadsTheFileAnew)
{
    platform::JpegImage jpeg;
    jpeg.LoadFromFile("Data\\Pics\\leer.jpg");
    const QImage before = jpeg.Picture().copy();
    fs::copy_file(Scratch() / "Data/Pics/Produkte/05.jpg", Scratch() / "Data/Pics/leer.jpg",
                  fs::copy_options::overwrite_existing);
    jpeg.LoadFromFile("Data\\Pics\\leer.jpg");
    platform::JpegImage face;
    face.LoadFromFile("Data\\Pics\\Produkte\\05.jpg");
    EXPECT_NE(jpeg.Picture(), before);
    EXPECT_EQ(jpeg.Picture(), face.Picture());
}

}  // namespace
