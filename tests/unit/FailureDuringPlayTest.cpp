// Data files that break while a game runs: a face picture, the click sound
// and the card back. Each failure is reported with its exact text, and the
// game stays playable to its end.
#include "support/Program.h"


#include <filesystem>
#include <string>

namespace {

struct FileFailure {
    const char* name;
    Damage damage;
    const char* message;  // empty: the open error naming the file's full path
};

void PrintTo(const FileFailure& f, std::ostream* os) { *os << f.name; }

std::string OpenError(const std::filesystem::path& scratch, const std::string& relative)
{
    return "Cannot open file \"" + (scratch / relative).string() + "\". No such file or directory";
}

// Puts a data file back from the shipped copy.
void Restore(const std::filesystem::path& scratch, const std::string& relative)
{
    std::filesystem::copy_file(std::filesystem::path(KORVAN_DATA_DIR) / relative.substr(5), scratch / relative,
                               std::filesystem::copy_options::overwrite_existing);
}

const FileFailure faceFailures[] = {
    {"Missing", Damage::Missing, ""},
    {"Empty", Damage::Empty, "JPEG error #42"},
    {"Truncated", Damage::Truncated, "JPEG error #120"},
    {"Garbage", Damage::Garbage, "JPEG error #53"},
};

class FaceFailureTest : public ProgramTest, public ::testing::WithParamInterface<FileFailure> {};

// Catches a click that half happens when its face can't be read: a card
// disabled or flagged, a pick recorded, a count or a click sound without a
// face, or the open attempt disturbed.
TEST_P(FaceFailureTest, CardStaysFaceDownAndClickable)
{
    const FileFailure& f = GetParam();
    StartGame(true);
    Tick();
    ClickCard(3);  // one card of the attempt is open
    ASSERT_EQ(openCount, 1);
    ASSERT_EQ(sound.plays, 1);

    Break("Data\\Pics\\Produkte\\01.jpg", f.damage);
    const std::string expected = *f.message ? f.message : OpenError(Scratch(), "Data/Pics/Produkte/01.jpg");
    for (int n : {1, 2}) {
        SCOPED_TRACE("card " + std::to_string(n));
        errors.clear();
        ClickCard(n);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], expected);
        EXPECT_TRUE(ShowsPicture(Game->Card(n), "Data\\Pics\\leer.jpg"));
        EXPECT_TRUE(Game->Card(n).Enabled());
        EXPECT_FALSE(faceUp[n - 1]);
        EXPECT_EQ(openCount, 1);
        EXPECT_EQ(oddPick, 2);
        EXPECT_EQ(evenPick, 0);
        EXPECT_FALSE(awaitingJudge);
        EXPECT_EQ(sound.plays, 1);
        EXPECT_EQ(attempts, 0.0);
        ExpectInvariants();
    }

    // The attempt goes on with another card, and the broken card works once
    // its file is back.
    errors.clear();
    ClickCard(4);
    Advance(2);
    Tick();
    EXPECT_EQ(pairsFound, 1);
    Restore(Scratch(), "Data/Pics/Produkte/01.jpg");
    ClickCard(1);
    EXPECT_TRUE(ShowsPicture(Game->Card(1), FacePath(1)));
    EXPECT_EQ(openCount, 1);
    EXPECT_TRUE(errors.empty());
    ExpectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Failures, FaceFailureTest, ::testing::ValuesIn(faceFailures),
                         [](const ::testing::TestParamInfo<FileFailure>& info) { return info.param.name; });

const FileFailure soundFailures[] = {
    // The sound library's own texts.
    {"Missing", Damage::Missing, "System error : No such file or directory."},
    {"Empty", Damage::Empty, "Format not recognised."},
    {"Garbage", Damage::Garbage, "Format not recognised."},
};

class SoundFailureTest : public ProgramTest, public ::testing::WithParamInterface<FileFailure> {};

// Catches a game that a broken click sound stops: an attempt that never
// reaches its judgement leaves two cards open and ignores every later
// click. Each turned card and each judgement reports the failure once.
TEST_P(SoundFailureTest, EveryAttemptIsStillJudgedAndTheGameEnds)
{
    const FileFailure& f = GetParam();
    StartGame(true);
    Break("Data\\Sound\\Click.wav", f.damage);
    const int order[][2] = {{1, 3}, {1, 2}, {4, 3}, {5, 6}, {8, 7}, {9, 10}, {11, 13}, {12, 11}, {13, 14}, {16, 15}};
    int judged = 0;
    for (const auto& a : order) {
        SCOPED_TRACE("cards " + std::to_string(a[0]) + ", " + std::to_string(a[1]));
        errors.clear();
        Tick();
        ClickCard(a[0]);
        EXPECT_EQ(openCount, 1) << "the card is face up and counted";
        EXPECT_FALSE(Game->Card(a[0]).Enabled());
        ClickCard(a[1]);
        EXPECT_EQ(openCount, 2);
        EXPECT_TRUE(awaitingJudge);
        ExpectInvariants();
        Advance(2);
        Tick();
        ++judged;
        EXPECT_EQ(openCount, 0) << "the attempt is judged";
        EXPECT_EQ(attempts, judged);
        ExpectInvariants();
        ASSERT_EQ(errors.size(), 3u);
        for (const std::string& e : errors)
            EXPECT_EQ(e, f.message);
    }
    EXPECT_EQ(sound.plays, 0);
    EXPECT_EQ(pairsFound, 8);
    EXPECT_EQ(gamesPlayed, 1);
    EXPECT_FALSE(Game->tm_Timer.Enabled());
    EXPECT_TRUE(Highscore->Visible());
    // 390 + 210000 / (10 × 20) = 1440
    EXPECT_EQ(Game->lbl_Punkte.Caption(), "1440");
    EXPECT_EQ(Highscore->PointsLabel(1).Caption(), "1440");
}

INSTANTIATE_TEST_SUITE_P(Failures, SoundFailureTest, ::testing::ValuesIn(soundFailures),
                         [](const ::testing::TestParamInfo<FileFailure>& info) { return info.param.name; });

struct BackFailure {
    const char* name;
    Damage damage;
    const char* message;
    bool restoredLater;
};

void PrintTo(const BackFailure& f, std::ostream* os) { *os << f.name; }

const BackFailure backFailures[] = {
    {"MissingThenRestored", Damage::Missing, "", true},
    {"MissingToTheEnd", Damage::Missing, "", false},
    {"GarbageToTheEnd", Damage::Garbage, "JPEG error #53", false},
};

class BackFailureTest : public ProgramTest, public ::testing::WithParamInterface<BackFailure> {};

// Catches a miss left half done when the card back can't be read: cards
// still flagged or disabled, the attempt not ended or not counted, points
// not charged, or a face left showing on a card that is face down.
TEST_P(BackFailureTest, MissIsCompletedAndTheGameEnds)
{
    const BackFailure& f = GetParam();
    StartGame(true);
    Break("Data\\Pics\\leer.jpg", f.damage);
    const std::string expected = *f.message ? f.message : OpenError(Scratch(), "Data/Pics/leer.jpg");

    auto miss = [&](int a, int b, const char* points, double count) {
        SCOPED_TRACE("miss " + std::to_string(a) + ", " + std::to_string(b));
        errors.clear();
        Attempt(a, b);
        ASSERT_EQ(errors.size(), 1u) << "one report for the miss";
        EXPECT_EQ(errors[0], expected);
        EXPECT_EQ(openCount, 0);
        EXPECT_EQ(oddPick, 0);
        EXPECT_EQ(evenPick, 0);
        EXPECT_FALSE(awaitingJudge);
        EXPECT_EQ(attempts, count);
        EXPECT_EQ(Game->lbl_Punkte.Caption(), points);
        for (int n : {a, b}) {
            EXPECT_TRUE(Game->Card(n).Enabled()) << "card " << n;
            EXPECT_FALSE(faceUp[n - 1]) << "card " << n;
            EXPECT_FALSE(ShowsPicture(Game->Card(n), FacePath(PairOfCard(n))))
                << "card " << n << " still shows its face";
        }
        ExpectInvariants();
    };

    miss(1, 3, "0", 1);
    errors.clear();
    Attempt(1, 2);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(pairsFound, 1);
    miss(3, 5, "40", 3);

    if (f.restoredLater) {
        Restore(Scratch(), "Data/Pics/leer.jpg");
        errors.clear();
        Attempt(4, 6);
        EXPECT_TRUE(errors.empty());
        for (int n : {4, 6})
            EXPECT_TRUE(ShowsPicture(Game->Card(n), "Data\\Pics\\leer.jpg")) << "card " << n;
    } else {
        miss(4, 6, "30", 4);
    }

    for (int k = 2; k <= 8; ++k)
        Attempt(2 * k, 2 * k - 1);
    EXPECT_EQ(pairsFound, 8);
    EXPECT_EQ(attempts, 11.0);
    EXPECT_EQ(gamesPlayed, 1);
    EXPECT_FALSE(Game->tm_Timer.Enabled());
    EXPECT_TRUE(Highscore->Visible());
    ExpectInvariants();
}

INSTANTIATE_TEST_SUITE_P(Failures, BackFailureTest, ::testing::ValuesIn(backFailures),
                         [](const ::testing::TestParamInfo<BackFailure>& info) { return info.param.name; });

}  // namespace
