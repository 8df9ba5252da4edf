// Every load reads its file anew: a face rewritten in place after the game
// has shown it, with its size and time stamps put back as they were, shows
// what the file holds now at the next click, or fails with its error box.
#include "support/Program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<char> readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes over the file's content in place (the same inode), at the file's
// own length, and puts its modification time back.
void rewriteInPlace(const fs::path& file, std::vector<char> content)
{
    const auto size = fs::file_size(file);
    const auto stamp = fs::last_write_time(file);
    content.resize(size, 0);  // bytes after a picture's end marker are never read
    {
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    fs::last_write_time(file, stamp);
}

}  // namespace

class FreshRead : public ProgramTest {
protected:
    fs::path Face() const { return Scratch() / "Data/Pics/Produkte/01.jpg"; }

    // Card 1's face, shown once, is rewritten in place; an hour-old time
    // stamp, put back after the write, and the same size and inode make the
    // file look unchanged. Then card 1 is clicked again.
    void RewriteShownFaceAndClickAgain(const std::vector<char>& content)
    {
        fs::last_write_time(Face(), fs::file_time_type::clock::now() - std::chrono::hours(1));
        StartGame();
        Attempt(1, 3);  // a miss: face 01 shown, then covered again
        ASSERT_TRUE(errors.empty()) << errors.front();
        ASSERT_FALSE(faceUp[0]);
        ASSERT_EQ(attempts, 1.0);
        rewriteInPlace(Face(), content);
        ClickCard(1);
    }
};

// Catches a picture kept from an earlier load of the same file: the face
// rewritten with face 05 (shorter, so padded) shows face 05.
TEST_F(FreshRead, AFaceRewrittenWithAnotherPictureShowsTheNewOne)
{
    const std::vector<char> other = readBytes(Scratch() / "Data/Pics/Produkte/05.jpg");
    ASSERT_LT(other.size(), fs::file_size(Face()));
    RewriteShownFaceAndClickAgain(other);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(faceUp[0]);
    EXPECT_TRUE(ShowsPicture(Game->Card(1), "Data\\Pics\\Produkte\\05.jpg"));
}

// Catches a file trusted for what it held before: the face rewritten with
// bytes that are no picture fails with its error, and the card stays down.
TEST_F(FreshRead, AFaceRewrittenWithGarbageFailsWithItsError)
{
    RewriteShownFaceAndClickAgain(std::vector<char>(fs::file_size(Face()), 'x'));
    EXPECT_EQ(errors, std::vector<std::string>{"JPEG error #53"});
    EXPECT_FALSE(faceUp[0]) << "the card turned from a file that holds no picture";
    EXPECT_TRUE(Game->Card(1).Enabled());
    EXPECT_TRUE(ShowsPicture(Game->Card(1), "Data\\Pics\\leer.jpg"));
}
