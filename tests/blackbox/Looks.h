// The pictures a player expects to see, made from the data files as the
// game scales them, and the comparison of a screenshot with them.
#pragma once

#include <QImage>

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

// Mean absolute difference per colour channel (0 … 255) of two pictures of
// the same size; a size mismatch counts as 255.
double Difference(const QImage& a, const QImage& b);

// Below this a screenshot shows the reference picture. Decoders and
// smooth scaling differ by a few levels; distinct pictures by dozens.
constexpr double SamePicture = 12.0;

// Where the menu titles lie in a picture of a menu bar: the centres, from
// the left, of runs of letters darker than the bar by `darker` grey levels,
// apart by more than a letter's gap. The bar's grey is read at its left end,
// and `edge` pixels at either end are left out (the bar's own frame).
std::vector<int> MenuTitleCentres(const QImage& bar, int edge, int darker);

// Where the top-left corner of `picture` lies in `shot`, if anywhere,
// allowing for the few levels decoders and scaling differ by.
std::optional<QPoint> FindPicture(const QImage& shot, const QImage& picture);

// The top row of the window whose client area (below a menu line and a
// title bar) starts at `client`, found by its light rows (grey 170 and
// lighter) above the client area, over the client area's `width`; -1 when
// there are fewer than 40 of them (the window still fading in).
int WindowTop(const QImage& shot, QPoint client, int width);

class Looks {
public:
    explicit Looks(const std::filesystem::path& data);

    // What a card cell shows.
    struct Seen {
        enum Kind { Back, Face, Other } kind = Other;
        int pair = 0;             // 1 … 18 for a face
        double difference = 0;  // to the nearest reference
        std::string Text() const;
    };
    // A cell of 100 × 100, or of the size a scaled screen shows it at: the
    // references are then scaled from the data files to that size.
    Seen Card(const QImage& cell) const;
    // Face `pair` from its data file at the given size.
    QImage FaceAt(int pair, QSize size) const;

    const QImage& Back() const { return back_; }
    const QImage& Face(int pair) const { return faces_.at(pair - 1); }
    const QImage& TrayFace(int pair) const { return trayFaces_.at(pair - 1); }
    const QImage& StartBackground() const { return startBackground_; }
    // The board's background at its own size, as the game window draws it.
    const QImage& BoardBackground(bool easy) const { return easy ? easyBoard_ : hardBoard_; }

private:
    // The back (index 0) and the 18 faces at a size other than 100 × 100.
    const std::array<QImage, 19>& sizedCards(QSize size) const;

    std::array<QImage, 19> originals_;
    mutable std::map<std::pair<int, int>, std::array<QImage, 19>> sized_;
    QImage back_;
    std::array<QImage, 18> faces_;
    std::array<QImage, 18> trayFaces_;
    QImage startBackground_;
    QImage easyBoard_;
    QImage hardBoard_;
};
