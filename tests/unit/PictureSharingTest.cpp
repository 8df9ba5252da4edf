// Pictures decoded once and shared: the same bytes give the very same
// pixels to every load and every control, a changed file is decoded anew
// whatever its size and time stamps say, and a file broken after it was
// shared fails its next load with the same text as a file broken from the
// start. The loader's size limits, each just inside and just outside.
#include "support/Program.h"

#include "app/LoadPicture.h"
#include "platform/core/Error.h"
#include "platform/ui/Form.h"
#include "platform/pictures/JpegImage.h"
#include "platform/ui/Picture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <jerror.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::JpegImage;

namespace {

std::vector<unsigned char> readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The file's modification time an hour back, as the shipped data files are:
// a loader that trusted a file's time stamps would stop reading it.
void settle(const fs::path& file)
{
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

std::string loadError(const std::string& programPath, QSize shownAt = {},
                      JpegImage::Decoding decoding = JpegImage::Decoding::Now)
{
    JpegImage jpeg;
    try {
        jpeg.LoadFromFile(programPath, shownAt, decoding);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return {};
}

// The frame header's height and width set to `size`.
std::vector<unsigned char> withDeclaredSize(std::vector<unsigned char> b, QSize size)
{
    for (size_t i = 2; i + 9 < b.size(); ++i) {
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC1 || b[i + 1] == 0xC2)) {
            b[i + 5] = static_cast<unsigned char>(size.height() >> 8);
            b[i + 6] = static_cast<unsigned char>(size.height() & 0xFF);
            b[i + 7] = static_cast<unsigned char>(size.width() >> 8);
            b[i + 8] = static_cast<unsigned char>(size.width() & 0xFF);
            return b;
        }
    }
    ADD_FAILURE() << "no frame header";
    return b;
}

// Ways a good file can break, each with the text its next load fails with.
struct Breakage {
    const char* name;
    std::function<void()> breakIt;
    std::string error;
};

std::vector<Breakage> breakages(const fs::path& file, const std::vector<unsigned char>& good)
{
    return {
        {"missing", [=] { fs::remove(file); },
         "Cannot open file \"" + file.string() + "\". No such file or directory"},
        {"folder", [=] { fs::remove(file), fs::create_directory(file); },
         "Cannot open file \"" + file.string() + "\". Is a directory"},
        {"empty", [=] { writeBytes(file, {}); }, "JPEG error #42"},
        {"truncated", [=] { writeBytes(file, {good.begin(), good.begin() + good.size() / 2}); }, "JPEG error #120"},
        {"garbage", [=] { writeBytes(file, std::vector<unsigned char>(good.size(), 'x')); }, "JPEG error #53"},
        {"huge header", [=] { writeBytes(file, withDeclaredSize(good, QSize(65000, 65000))); }, "JPEG error #41"},
    };
}

class PictureSharing : public ProgramTest {
protected:
    fs::path File(const char* relative) const { return Scratch() / relative; }
};

// Two decoders, and the controls they fill, hold one set of pixels: the
// second load decoded nothing. Both for a file just written and for one an
// hour old.
TEST_F(PictureSharing, AnUnchangedFileGivesTheSamePixelsToEveryLoad)
{
    for (bool settled : {false, true}) {
        if (settled)
            settle(File("Data/Pics/Produkte/07.jpg"));
        JpegImage::ReleaseUnusedPictures();
        JpegImage a, b;
        a.LoadFromFile("Data\\Pics\\Produkte\\07.jpg");
        b.LoadFromFile("Data\\Pics\\Produkte\\07.jpg");
        EXPECT_EQ(a.Picture().constBits(), b.Picture().constBits()) << "settled " << settled;

        platform::Form form("pictures");
        platform::Picture first(form), second(form);
        first.Assign(a);
        second.Assign(b);
        EXPECT_EQ(first.Image().constBits(), a.Picture().constBits());
        EXPECT_EQ(second.Image().constBits(), a.Picture().constBits());
    }
}

// Pixels go with the bytes, not with the name: a copy of a face under
// another name shares its pixels, and a file that differs in one byte at
// its end (after the end marker, so that it shows the same) does not.
TEST_F(PictureSharing, PixelsAreSharedForTheSameBytesOnly)
{
    const std::vector<unsigned char> face = readBytes(File("Data/Pics/Produkte/06.jpg"));
    writeBytes(File("Data/Pics/copy.jpg"), face);
    std::vector<unsigned char> longer = face;
    longer.push_back(0);
    writeBytes(File("Data/Pics/longer.jpg"), longer);
    JpegImage original, copy, other;
    original.LoadFromFile("Data\\Pics\\Produkte\\06.jpg");
    copy.LoadFromFile("Data\\Pics\\copy.jpg");
    other.LoadFromFile("Data\\Pics\\longer.jpg");
    EXPECT_EQ(copy.Picture().constBits(), original.Picture().constBits());
    EXPECT_NE(other.Picture().constBits(), original.Picture().constBits());
    EXPECT_EQ(other.Picture(), original.Picture());
}

// Whatever changed in the file, its next load shows the new content: a new
// file in its place, the same size rewritten, and even a rewrite that keeps
// size and modification time to the nanosecond (as a coarse clock gives two
// writes close together).
TEST_F(PictureSharing, AChangedFileIsDecodedAnew)
{
    const fs::path leer = File("Data/Pics/leer.jpg");
    JpegImage reference;
    reference.LoadFromFile("Data\\Pics\\Produkte\\05.jpg");
    const QImage face = reference.Picture().copy();

    JpegImage jpeg;
    jpeg.LoadFromFile("Data\\Pics\\leer.jpg");
    const QImage back = jpeg.Picture().copy();
    ASSERT_NE(back, face);

    // The same length and the same time stamp, other content.
    const auto stamp = fs::last_write_time(leer);
    std::vector<unsigned char> faceBytes = readBytes(File("Data/Pics/Produkte/05.jpg"));
    std::vector<unsigned char> backBytes = readBytes(leer);
    faceBytes.resize(backBytes.size(), 0);  // padding after the end marker is never read
    writeBytes(leer, faceBytes);
    fs::last_write_time(leer, stamp);
    ASSERT_EQ(fs::file_size(leer), backBytes.size());
    jpeg.LoadFromFile("Data\\Pics\\leer.jpg");
    EXPECT_EQ(jpeg.Picture(), face);

    // Another file under the name, settled.
    fs::remove(leer);
    fs::copy_file(File("Data/Pics/Back/backL.jpg"), leer);
    settle(leer);
    jpeg.LoadFromFile("Data\\Pics\\leer.jpg");
    JpegImage background;
    background.LoadFromFile("Data\\Pics\\Back\\backL.jpg");
    EXPECT_EQ(jpeg.Picture(), background.Picture());
}

// The bytes of a picture of `size` in one grey, a square of another grey in
// its middle, as a JPEG file padded after its end marker to `length` bytes.
std::vector<unsigned char> greyWithMiddleSquare(QSize size, int ground, int square, size_t length)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(ground, ground, ground));
    for (int y = size.height() / 4; y < size.height() * 3 / 4; ++y)
        for (int x = size.width() / 4; x < size.width() * 3 / 4; ++x)
            picture.setPixel(x, y, qRgb(square, square, square));
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "JPEG", 90));
    EXPECT_LE(static_cast<size_t>(encoded.size()) + 512, length);
    std::vector<unsigned char> bytes(encoded.begin(), encoded.end());
    bytes.resize(length, 0);
    return bytes;
}

// A face rewritten so that only its middle changes: the same length, the
// same headers at the start, the same padding at the end, other pixels in
// between. Its next load shows the new picture, not the one decoded before:
// contents are told apart by all their bytes, not by a cheap part of them.
TEST_F(PictureSharing, AFaceChangedOnlyInItsMiddleShowsItsNewPicture)
{
    const QSize size(104, 104);
    const size_t length = 8192;
    const std::vector<unsigned char> before = greyWithMiddleSquare(size, 200, 40, length);
    const std::vector<unsigned char> after = greyWithMiddleSquare(size, 200, 120, length);
    ASSERT_EQ(before.size(), after.size());
    ASSERT_TRUE(std::equal(before.begin(), before.begin() + 512, after.begin()));
    ASSERT_TRUE(std::equal(before.end() - 512, before.end(), after.end() - 512));
    ASSERT_NE(before, after);

    const fs::path face = File("Data/Pics/Produkte/08.jpg");
    const char* const path = "Data\\Pics\\Produkte\\08.jpg";
    const auto middleGrey = [](const QImage& picture) { return qGray(picture.pixel(picture.width() / 2, picture.height() / 2)); };
    for (JpegImage::Decoding decoding : {JpegImage::Decoding::Now, JpegImage::Decoding::WhenShown}) {
        writeBytes(face, before);
        settle(face);
        JpegImage first;
        first.LoadFromFile(path, size, decoding);
        platform::Form form("pictures");
        platform::Picture shown(form);
        shown.Assign(first);
        EXPECT_NEAR(middleGrey(shown.Image()), 40, 8);

        writeBytes(face, after);
        settle(face);
        JpegImage second;
        second.LoadFromFile(path, size, decoding);
        platform::Picture shownAgain(form);
        shownAgain.Assign(second);
        EXPECT_NEAR(middleGrey(shownAgain.Image()), 120, 8) << "the picture decoded from the first bytes came back";
    }
}

// A settled file shared by earlier loads and then broken: the next load fails
// with exactly the text a file broken from the start gives.
TEST_F(PictureSharing, AFileBrokenAfterItWasSharedFailsItsNextLoad)
{
    const char* const path = "Data\\Pics\\Produkte\\03.jpg";
    const fs::path file = File("Data/Pics/Produkte/03.jpg");
    const std::vector<unsigned char> good = readBytes(file);
    for (const auto& c : breakages(file, good)) {
        fs::remove_all(file);
        writeBytes(file, good);
        settle(file);
        JpegImage shown;
        shown.LoadFromFile(path, QSize(100, 100));
        ASSERT_EQ(loadError(path, QSize(100, 100)), "") << c.name;
        c.breakIt();
        EXPECT_EQ(loadError(path, QSize(100, 100)), c.error) << c.name;
        EXPECT_EQ(loadError(path), c.error) << c.name;
    }
}

// A load that leaves the decoding for later fails at once all the same, with
// the text any load gives, both for a file never decoded before and for one
// whose pixels are shared.
TEST_F(PictureSharing, ALoadDecodedLaterFailsAtOnceLikeAnyLoad)
{
    const char* const path = "Data\\Pics\\Produkte\\04.jpg";
    const fs::path file = File("Data/Pics/Produkte/04.jpg");
    const std::vector<unsigned char> good = readBytes(file);
    for (bool decodedBefore : {false, true}) {
        for (const auto& c : breakages(file, good)) {
            fs::remove_all(file);
            writeBytes(file, good);
            settle(file);
            JpegImage::ReleaseUnusedPictures();
            JpegImage shown;
            if (decodedBefore)
                shown.LoadFromFile(path);
            c.breakIt();
            EXPECT_EQ(loadError(path, {}, JpegImage::Decoding::WhenShown), c.error)
                << c.name << (decodedBefore ? ", decoded before" : "");
        }
    }
}

// The help and info windows read their background at start-up and decode it
// when first opened, from what was read: the file gone in between costs
// nothing, and the two windows share one decoded picture.
TEST_F(PictureSharing, SideWindowsShowTheBackgroundReadAtStartUp)
{
    ASSERT_TRUE(CreateWindows());
    const fs::path file = File("Data/Pics/Back/backL.jpg");
    const fs::path away = File("Data/Pics/Back/backL.away");
    fs::rename(file, away);
    Help->Show();
    Info->Show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.empty()) << errors.front();
    fs::rename(away, file);
    EXPECT_TRUE(ShowsPicture(Help->img_back, "Data\\Pics\\Back\\backL.jpg", true));
    EXPECT_TRUE(ShowsPicture(Info->img_back, "Data\\Pics\\Back\\backL.jpg", false));
    EXPECT_EQ(Help->img_back.Image().constBits(), Info->img_back.Image().constBits());
}

// A board of cards shows one card back: every card shares its pixels, and at
// the screen's ratio of 1 they are decoded at the card's size, half the
// file's 200 x 200.
TEST_F(PictureSharing, TheCardsOfABoardShareOneBackDecodedAtTheirSize)
{
    StartGame(false);
    ASSERT_TRUE(errors.empty());
    std::set<const uchar*> buffers;
    for (int n = 1; n <= 36; ++n) {
        const QImage& image = Game->Card(n).Image();
        EXPECT_EQ(image.size(), QSize(100, 100)) << "card " << n;
        buffers.insert(image.constBits());
    }
    EXPECT_EQ(buffers.size(), 1u);
    // Both cards of a pair show one face.
    Tick();
    ClickCard(1);
    ClickCard(2);
    EXPECT_EQ(Game->Card(1).Image().constBits(), Game->Card(2).Image().constBits());
    EXPECT_EQ(Game->Card(1).Image().size(), QSize(100, 100));
    // The backgrounds, drawn at their own size, are whole.
    EXPECT_EQ(Game->img_BackGame.Image().size(), QSize(711, 785));
    EXPECT_EQ(Begin->Image1.Image().size().width() >= 400, true);
}

// The size limits, each just inside and just outside. The decoded picture
// holds at most MaxPixels and MaxSide on a side; a larger one is decoded at
// the largest eighth of its size that fits. A picture shown smaller is
// decoded at the smallest eighth that covers it, up to half its size; one
// that needs more is decoded whole.
TEST(PictureLimits, DecodedSizeAtTheLimits)
{
    const QSize own;
    struct {
        QSize full, shownAt, decoded;
    } cases[] = {
        {{4096, 4096}, own, {4096, 4096}},        // exactly MaxPixels
        {{4097, 4096}, own, {3585, 3584}},        // one column more: 7/8
        {{8192, 2048}, own, {8192, 2048}},        // exactly MaxSide, MaxPixels
        {{8193, 1}, own, {7169, 1}},              // one more than MaxSide
        {{32768, 32768}, own, {4096, 4096}},      // 1/8 is exactly MaxPixels
        {{32769, 32768}, own, {}},                // 1/8 is one column over: refused
        {{200, 200}, {100, 100}, {100, 100}},     // a card at ratio 1
        {{200, 200}, {101, 100}, {200, 200}},     // a pixel more needs 5/8: whole
        {{200, 200}, {75, 75}, {75, 75}},         // 3/8
        {{200, 200}, {150, 150}, {200, 200}},     // a card at ratio 1.5: 6/8, whole
        {{476, 561}, {400, 300}, {476, 561}},     // the start window's background: 7/8, whole
        {{200, 200}, {200, 200}, {200, 200}},     // a card at ratio 2
        {{200, 200}, {400, 400}, {200, 200}},     // never larger than the file
        {{6000, 4000}, {100, 100}, {750, 500}},   // at most 1/8
        {{65500, 65500}, {100, 100}, {}},         // even 1/8 is too large
    };
    for (const auto& c : cases)
        EXPECT_EQ(JpegImage::DecodedSize(c.full, c.shownAt), c.decoded)
            << c.full.width() << "x" << c.full.height() << " shown at " << c.shownAt.width() << "x"
            << c.shownAt.height();
}

// The same limits on files whose headers claim the size: just outside is
// refused from the header with "image too big"; just inside is decoded, and
// as the file holds far fewer pixels than it claims, fails on its data.
TEST_F(PictureSharing, HeadersJustInsideAndJustOutsideTheLimits)
{
    const std::vector<unsigned char> card = readBytes(File("Data/Pics/leer.jpg"));
    const std::string tooBig = "JPEG error #" + std::to_string(JERR_IMAGE_TOO_BIG);
    const std::string dataEnds = "JPEG error #" + std::to_string(JWRN_HIT_MARKER);
    struct {
        QSize declared;
        std::string error;
    } cases[] = {
        {{32768, 32768}, dataEnds},
        {{32769, 32768}, tooBig},
        {{32768, 32769}, tooBig},
        {{65500, 65500}, tooBig},
    };
    for (const auto& c : cases) {
        writeBytes(File("Data/Pics/claims.jpg"), withDeclaredSize(card, c.declared));
        EXPECT_EQ(loadError("Data\\Pics\\claims.jpg"), c.error) << c.declared.width() << "x" << c.declared.height();
    }
}

}  // namespace
