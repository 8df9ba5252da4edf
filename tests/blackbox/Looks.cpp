// Reference pictures from Data/ and their comparison with screenshots.
#include "Looks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

QImage load(const std::filesystem::path& file, int w, int h)
{
    QImage img(QString::fromStdString(file.string()));
    if (img.isNull())
        throw std::runtime_error("cannot load reference picture " + file.string());
    if (w == 0)
        return img.convertToFormat(QImage::Format_RGB32);
    return img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

double Difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    long long sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                   + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return static_cast<double>(sum) / (3.0 * x.width() * x.height());
}

std::vector<int> MenuTitleCentres(const QImage& bar, int edge, int darker)
{
    std::vector<int> centres;
    if (bar.width() < 3 || bar.height() < 5)
        return centres;
    const int barGray = qGray(bar.pixel(2, 1));
    int from = -1, last = -10;
    for (int x = edge; x < bar.width() - edge; ++x) {
        bool dark = false;
        for (int y = 2; y < bar.height() - 2 && !dark; ++y)
            dark = qGray(bar.pixel(x, y)) < barGray - darker;
        if (!dark)
            continue;
        if (x - last > 7) {
            if (from >= 0)
                centres.push_back((from + last) / 2);
            from = x;
        }
        last = x;
    }
    if (from >= 0)
        centres.push_back((from + last) / 2);
    return centres;
}

Looks::Looks(const std::filesystem::path& data)
{
    back_ = load(data / "Pics" / "leer.jpg", 100, 100);
    originals_[0] = load(data / "Pics" / "leer.jpg", 0, 0);
    for (int k = 1; k <= 18; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "%02d.jpg", k);
        originals_[k] = load(data / "Pics" / "Produkte" / name, 0, 0);
        faces_[k - 1] = load(data / "Pics" / "Produkte" / name, 100, 100);
        trayFaces_[k - 1] = load(data / "Pics" / "Produkte" / name, 60, 60);
    }
    startBackground_ = load(data / "Pics" / "Back" / "backL.jpg", 400, 300);
    easyBoard_ = load(data / "Pics" / "Back" / "backL.jpg", 0, 0);
    hardBoard_ = load(data / "Pics" / "Back" / "backS.jpg", 0, 0);
}

const std::array<QImage, 19>& Looks::sizedCards(QSize size) const
{
    auto& cards = sized_[{size.width(), size.height()}];
    if (cards[0].isNull())
        for (size_t i = 0; i < cards.size(); ++i)
            cards[i] = originals_[i].scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return cards;
}

QImage Looks::FaceAt(int pair, QSize size) const { return sizedCards(size).at(pair); }

Looks::Seen Looks::Card(const QImage& cell) const
{
    const bool designSize = cell.size() == QSize(100, 100);
    const auto& sized = designSize ? sizedCards(QSize(1, 1)) : sizedCards(cell.size());
    const auto reference = [&](int k) -> const QImage& {
        if (designSize)
            return k == 0 ? back_ : faces_[k - 1];
        return sized[k];
    };
    Seen best;
    best.difference = Difference(cell, reference(0));
    best.kind = Seen::Back;
    for (int k = 1; k <= 18; ++k) {
        const double d = Difference(cell, reference(k));
        if (d < best.difference) {
            best.difference = d;
            best.kind = Seen::Face;
            best.pair = k;
        }
    }
    if (best.difference >= SamePicture) {
        best.kind = Seen::Other;
        best.pair = 0;
    }
    return best;
}

std::string Looks::Seen::Text() const
{
    char buf[64];
    switch (kind) {
    case Back:
        std::snprintf(buf, sizeof buf, "the card back (difference %.1f)", difference);
        break;
    case Face:
        std::snprintf(buf, sizeof buf, "face %02d (difference %.1f)", pair, difference);
        break;
    default:
        std::snprintf(buf, sizeof buf, "neither back nor face (nearest difference %.1f)", difference);
        break;
    }
    return buf;
}

// Where the top-left corner of `picture` lies in `shot`, if anywhere: a
// search that allows the few levels decoders and scaling differ by. The
// picture's first row finds the candidates, the whole picture decides.
std::optional<QPoint> FindPicture(const QImage& shot, const QImage& picture)
{
    const QImage s = shot.convertToFormat(QImage::Format_RGB32);
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    const QImage row = p.copy(0, 0, p.width(), 1);
    const QRgb first = p.pixel(0, 0);
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) <= 24;
    };
    for (int y = 0; y + p.height() <= s.height(); ++y)
        for (int x = 0; x + p.width() <= s.width(); ++x) {
            if (!near(s.pixel(x, y), first) || Difference(s.copy(x, y, p.width(), 1), row) >= SamePicture)
                continue;
            if (Difference(s.copy(x, y, p.width(), p.height()), p) < SamePicture)
                return QPoint(x, y);
        }
    return std::nullopt;
}

// The top row of the window whose client area (with a menu line above it)
// starts at `client`: the light rows of the menu line and the title bar
// reach up to there, the compositor's desktop lies above. A row counts as
// the window's where most of it is light; a window still fading in is not
// yet light anywhere. -1 when the light rows are fewer than a menu line and
// a title bar together.
int WindowTop(const QImage& shot, QPoint client, int width)
{
    int top = client.y();
    for (int y = client.y() - 1; y >= 0; --y) {
        int light = 0;
        for (int x = client.x(); x < client.x() + width; ++x) {
            const QRgb p = shot.pixel(x, y);
            light += std::min({qRed(p), qGreen(p), qBlue(p)}) >= 170;
        }
        if (light * 10 < width * 7)
            break;
        top = y;
    }
    return client.y() - top >= 40 ? top : -1;
}
