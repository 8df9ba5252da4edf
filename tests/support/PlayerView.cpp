// What a player sees, against references that don't pass through the
// program: Qt's own image reader for the Data files, words rendered here,
// the menu bar's own entries, the test's own font metrics for the status
// line.
#include "support/Program.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <tuple>

namespace {

// Maps a path as the program writes it to the file in the source tree: "Data\Pics\leer.jpg"
// becomes KORVAN_DATA_DIR + "/Pics/leer.jpg". The slashes are turned before the prefix is
// compared, so either spelling of "Data/" is cut off; a path without it is appended whole.
std::string SourceDataFile(const std::string& programPath)
{
    std::string path = programPath;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    const std::string prefix = "Data/";
    if (path.rfind(prefix, 0) == 0)
        path = path.substr(prefix.size());
    return std::string(KORVAN_DATA_DIR) + "/" + path;
}

// A file that can't be read marks the running test as failed but does not stop it: the null image
// is still returned, so callers must check for it before they compare.
QImage ReadWithQt(const QString& file)
{
    QImageReader reader(file);
    // Keeps the pixels as they are stored, whatever orientation the file's metadata asks for.
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull())
        ADD_FAILURE() << "Qt's image reader can't read " << file.toStdString() << ": "
                      << reader.errorString().toStdString();
    return image;
}

// The pixels a control paints, the control alone.
QImage Painted(const platform::Control& control)
{
    return control.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A control's place in its window's coordinates.
QRect InWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// What the window shows in a control's place: the control with whatever
// lies over it, cut at the window's edge.
QImage OnScreen(const platform::Control& control)
{
    // Grabbing the window instead of the control brings in siblings that lie over it, which
    // Painted leaves out.
    QWidget* window = control.Widget()->window();
    const QRect place = InWindow(control.Widget()) & window->rect();
    if (place.isEmpty())
        return {};
    return window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
}

// Darkness of the ink on a light ground, cropped to the ink and scaled to
// one size, so that words drawn at different sizes or in different faces
// compare by their shapes. Null when there is no ink.
QImage InkShape(const QImage& picture, const QRect& area)
{
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* line = gray.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x)
            if (line[x] < 128)
                ink |= QRect(x, y, 1, 1);
    }
    // Without ink there is nothing to crop or scale; ButtonReads takes the null image as a button
    // without a word.
    if (ink.isEmpty())
        return {};
    QImage shape = gray.copy(ink);
    // Inverting turns dark letters into high values on a ground near 0. The aspect ratio is given
    // up on purpose: ink of 200 x 40 and ink of 55 x 11 both end as 96 x 14 and can be compared
    // pixel by pixel.
    shape.invertPixels();
    return shape.scaled(96, 14, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage RenderedWord(const QString& word)
{
    QImage image(800, 120, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("Open Sans"));
    font.setBold(true);
    font.setPixelSize(48);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, word);
    // The painter has to be finished before the image's pixels are read.
    p.end();
    return InkShape(image, image.rect());
}

// Reads b at a's width and height without a check, so both must have the same size, as all
// non-null results of InkShape do.
double GrayDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(p[x] - q[x]);
    }
    return sum / (static_cast<double>(a.width()) * a.height());
}

// Drops the ampersand that marks a menu shortcut and keeps the character after it: "&Spiel" gives
// "Spiel" and "&&" gives "&". An ampersand at the very end has nothing to mark and stays.
std::string PlainMenuText(const QString& text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain.toStdString();
}

// Gives text such as "Spiel" ["Starten", "Beenden"] for failure messages. Each menu ends with a
// space, which is why MenuBarReads puts "instead of" straight after it.
std::string Listed(const std::vector<MenuTitle>& menus)
{
    std::ostringstream out;
    for (const MenuTitle& m : menus) {
        out << "\"" << m.caption << "\" [";
        for (size_t i = 0; i < m.items.size(); ++i)
            out << (i ? ", " : "") << "\"" << m.items[i] << "\"";
        out << "] ";
    }
    return out.str();
}

std::string RectText(const QRect& r)
{
    std::ostringstream out;
    out << "(" << r.left() << ", " << r.top() << ") " << r.width() << " x " << r.height();
    return out.str();
}

// Pixels of white text: bright in every channel.
bool Bright(QRgb p) { return qRed(p) >= 200 && qGreen(p) >= 200 && qBlue(p) >= 200; }

// How many pixels the text covers brightly, drawn here in white on black in
// the label's font.
int BrightPixelsOf(const QString& text, const QFont& font)
{
    // Kept for the whole run, since the same captions are measured again and again. The font's key
    // is part of the map's key because another face or size covers a different number of pixels.
    static std::map<std::pair<QString, QString>, int> known;
    const auto key = std::make_pair(text, font.key());
    if (auto it = known.find(key); it != known.end())
        return it->second;
    const QFontMetrics fm(font);
    // The 8 extra pixels leave a margin of 4 on each side for letters that reach past their
    // advance width. drawText takes the baseline, so 4 + ascent puts the top of the line at 4.
    QImage image(fm.horizontalAdvance(text) + 8, fm.height() + 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(4, 4 + fm.ascent(), text);
    p.end();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += Bright(image.pixel(x, y));
    return known[key] = count;
}

}  // namespace

// Pair 7 gives "Data\Pics\Produkte\07.jpg", which is 25 characters and fits the buffer; snprintf
// would cut a longer result instead of writing past the end.
std::string FacePath(int pair)
{
    char name[40];
    std::snprintf(name, sizeof name, "Data\\Pics\\Produkte\\%02d.jpg", pair);
    return name;
}

// An invalid size keeps the picture at its own size, and it is part of the key like any other. The
// returned reference stays valid while later calls add entries, because a std::map does not move
// its elements.
const QImage& ReferencePicture(const std::string& programPath, QSize size)
{
    static std::map<std::tuple<std::string, int, int>, QImage> known;
    const auto key = std::make_tuple(programPath, size.width(), size.height());
    if (auto it = known.find(key); it != known.end())
        return it->second;
    QImage picture = ReadWithQt(QString::fromStdString(SourceDataFile(programPath))).convertToFormat(QImage::Format_RGB32);
    if (size.isValid() && !picture.isNull() && picture.size() != size)
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A null picture is stored too, so a file that can't be read is reported on the first call for
    // a given size only, and later calls just return null.
    return known[key] = picture;
}

// Mean over pixels and the three colour channels, from 0 to 255: red off by 30 everywhere, with
// green and blue equal, gives 10. The second picture is read at the first one's size, so the sizes
// must match. An empty picture would divide by zero, which LooksLike rules out beforehand.
double MeanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

namespace {

// The pixels shown in a control's place against the Data file, stretched
// to the control's size or at its own size from the top-left corner. The
// pixels may be cut at the window's right or bottom edge.
::testing::AssertionResult LooksLike(const QImage& shown, QSize controlSize, const std::string& programPath,
                                     bool stretched)
{
    if (shown.isNull() || shown.size().isEmpty())
        return ::testing::AssertionFailure() << "the control paints nothing (" << programPath << ")";
    // The invalid QSize asks ReferencePicture for the file at its own size.
    QImage expected = ReferencePicture(programPath, stretched ? controlSize : QSize());
    if (expected.isNull())
        return ::testing::AssertionFailure() << programPath << " can't be read as a reference";
    QImage seen = shown;
    // The reference is scaled to the full control first and cut afterwards. A control 100 wide
    // with 80 columns inside the window is compared with the left 80 columns of the 100-wide
    // picture, not with one squeezed to 80.
    if (stretched && shown.size() != expected.size())
        expected = expected.copy(QRect(QPoint(0, 0), shown.size()));
    if (!stretched) {
        // At its own size the picture may be smaller or larger than the control, so only the part
        // that both cover from the top-left corner is compared.
        const QSize common = shown.size().boundedTo(expected.size());
        seen = shown.copy(QRect(QPoint(0, 0), common));
        expected = expected.copy(QRect(QPoint(0, 0), common));
    }
    const double d = MeanDifference(seen, expected);
    if (d > SamePictureLimit)
        return ::testing::AssertionFailure() << "shows something else than " << programPath << ": mean difference "
                                             << d << " per channel (at most " << SamePictureLimit << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult ShowsPicture(const platform::Picture& control, const std::string& programPath,
                                        bool stretched)
{
    // Takes the control alone, so its full size is known here and nothing lying over it counts.
    const QImage shown = Painted(control);
    return LooksLike(shown, shown.size(), programPath, stretched);
}

::testing::AssertionResult CardLooksRight(int n)
{
    const platform::Picture& card = Game->Card(n);
    // Cards beyond the current game's number, and hidden ones, have no picture to judge and pass.
    // Cards count from 1, while faceUp and pairFound are indexed from 0.
    const int cards = easyMode ? 16 : 36;
    if (n > cards || !card.Visible())
        return ::testing::AssertionSuccess();
    const int pair = PairOfCard(n);
    const bool inTray = pairFound[pair - 1];
    if (inTray && n % 2 == 0)
        return ::testing::AssertionSuccess();  // the even card of a found pair is hidden
    // A card in the tray must show its face whatever faceUp says about it.
    const bool face = inTray || faceUp[n - 1];
    const std::string path = face ? FacePath(pair) : "Data\\Pics\\leer.jpg";
    // What the window shows there, so that anything drawn over the card counts.
    const QImage shown = OnScreen(card);
    if (shown.isNull())
        return ::testing::AssertionSuccess();  // beyond the window's edge
    ::testing::AssertionResult r = LooksLike(shown, card.Widget()->size(), path, true);
    // Puts the card's number and state in front of the picture's own message, so that a failure in
    // a loop over many cards can be traced to one card.
    if (!r)
        return ::testing::AssertionFailure() << "card " << n << (inTray ? " in the tray" : face ? " face up" : " face down")
                                             << " " << r.message();
    return r;
}

::testing::AssertionResult ButtonReads(const platform::PictureButton& button, const QString& word)
{
    // The reference words are drawn once per run; a new entry starts as a null image, which is the
    // sign below that it still has to be rendered.
    static std::map<QString, QImage> rendered;
    const QImage shown = Painted(button);
    // Inside the button's edge and focus frame.
    const QImage ink = InkShape(shown, shown.rect().adjusted(6, 5, -6, -5));
    // A border left in the area would count as ink and widen the crop, which would squeeze the
    // word's shape and spoil each comparison.
    if (ink.isNull())
        return ::testing::AssertionFailure() << "the button shows no word (expected \"" << word.toStdString() << "\")";
    QStringList words = {QStringLiteral("Starten"), QStringLiteral("Beenden"), QStringLiteral("Schließen")};
    // The expected word must be in the list, or its own difference would stay 0 and pass for a
    // perfect match.
    if (!words.contains(word))
        words << word;
    std::ostringstream seen;
    // The start value lies far above any possible difference, so the first other word replaces it.
    double own = 0, nearestOther = 1e9;
    QString nearest;
    for (const QString& w : words) {
        QImage& shape = rendered[w];
        if (shape.isNull())
            shape = RenderedWord(w);
        const double d = GrayDifference(ink, shape);
        seen << " \"" << w.toStdString() << "\" " << d;
        if (w == word)
            own = d;
        else if (d < nearestOther) {
            nearestOther = d;
            nearest = w;
        }
    }
    // A word matches its own rendering far better than another word's; the
    // limit leaves room for another face or size of the letters.
    constexpr double limit = 60;
    // Both conditions are needed: 45 against 70 for the nearest other word passes, 45 against 40
    // fails although it is under the limit, and 65 fails whatever the others give.
    if (own > limit || own >= nearestOther)
        return ::testing::AssertionFailure() << "the button does not read \"" << word.toStdString()
                                             << "\"; differences from the words rendered here:" << seen.str();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MenuBarReads(platform::Form& form, const std::vector<MenuTitle>& menus)
{
    QMenuBar* bar = form.MenuBar();
    if (!bar)
        return ::testing::AssertionFailure() << form.Caption() << " has no menu bar";
    // The checks of visibility and place apply only to a form that is shown; for a hidden form the
    // entries alone are compared.
    if (form.Visible() && !bar->isVisible())
        return ::testing::AssertionFailure() << "the menu bar of " << form.Caption() << " is not shown";
    if (form.Visible() && !QRect(QPoint(0, 0), bar->window()->size()).contains(InWindow(bar)))
        return ::testing::AssertionFailure() << "the menu bar of " << form.Caption() << " lies outside its window";
    std::vector<MenuTitle> shown;
    for (QAction* title : bar->actions()) {
        // Separators and hidden entries are not seen by a player, so the expected lists don't name
        // them.
        if (title->isSeparator() || !title->isVisible())
            continue;
        MenuTitle m{PlainMenuText(title->text()), {}};
        // A title without a menu keeps an empty item list and matches only an expected title
        // without items.
        if (QMenu* menu = title->menu())
            for (QAction* item : menu->actions())
                if (!item->isSeparator() && item->isVisible())
                    m.items.push_back(PlainMenuText(item->text()));
        shown.push_back(m);
    }
    const auto same = [](const MenuTitle& a, const MenuTitle& b) { return a.caption == b.caption && a.items == b.items; };
    // With both ends given, std::equal also compares the lengths, so a missing or extra title
    // fails. The order of titles and items counts as well.
    if (!std::equal(shown.begin(), shown.end(), menus.begin(), menus.end(), same))
        return ::testing::AssertionFailure() << "the menu bar of " << form.Caption() << " shows " << Listed(shown)
                                             << "instead of " << Listed(menus);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult LogoGroundShowsTheBackground()
{
    const platform::Picture& logoControl = Begin->img_Logo;
    const platform::Picture& ground = Begin->Image1;
    QWidget* w = logoControl.Widget();
    // Taken from the window, because what shows through the logo's ground is painted by the
    // control behind it.
    const QImage shown = w->window()->grab(InWindow(w)).toImage().convertToFormat(QImage::Format_RGB32);
    // The background is stretched to Image1's size and then cut at the logo's offset within it:
    // with the ground at 0 and the logo at 40, the cut starts at column 40.
    const QImage background =
        ReferencePicture("Data\\Pics\\Back\\backL.jpg", QSize(ground.Width(), ground.Height()))
            .copy(logoControl.Left() - ground.Left(), logoControl.Top() - ground.Top(), shown.width(), shown.height());
    // The logo as stored for sharp screens, brought to the size it is shown at.
    QImage logo = ReadWithQt(QStringLiteral(KORVAN_TESTS_DIR "/../app/pictures/logo@2x.png"))
                      .convertToFormat(QImage::Format_ARGB32)
                      .scaled(242, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Left at 2, the ratio would make drawImage below lay the logo down at 121 x 22 instead of 242
    // x 44.
    logo.setDevicePixelRatio(1.0);  // the reader marks a file named @2x as twice as sharp
    // A logo that could not be read is still null after converting and scaling, and is caught here
    // before its pixels are used. Equal sizes also let one pair of coordinates serve both the
    // shown picture and the background.
    if (logo.isNull() || shown.size() != QSize(logoControl.Width(), logoControl.Height()))
        return ::testing::AssertionFailure() << "no logo to compare";
    // The logo's ground is the colour of its lower-left pixel. Where the
    // logo and its neighbours are all ground, the background must show as
    // it is; over the whole place, the logo laid over the background here
    // must match what is shown, at half the size so that the method by
    // which the logo was brought to its size does not count.
    const QRgb key = logo.pixel(0, logo.height() - 1);
    // Places outside the logo count as ground, so that pixels on its border can still have nine
    // ground pixels around them.
    const auto isGround = [&](int x, int y) {
        return x < 0 || y < 0 || x >= logo.width() || y >= logo.height() || logo.pixel(x, y) == key;
    };
    double groundSum = 0;
    long groundCount = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            int around = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    around += isGround(x + dx, y + dy);
            // All nine of the 3 x 3 block, the pixel itself included, must be ground. One logo
            // pixel beside it makes 8 and leaves it out, since smoothing at the logo's edges may
            // have mixed the colours there.
            if (around < 9)
                continue;
            const QRgb s = shown.pixel(x, y), b = background.pixel(x, y);
            groundSum += (std::abs(qRed(s) - qRed(b)) + std::abs(qGreen(s) - qGreen(b)) + std::abs(qBlue(s) - qBlue(b))) / 3.0;
            ++groundCount;
        }
    // Builds the picture a correct window would show: pixels of exactly the ground's colour become
    // transparent, and the rest of the logo is painted over the background.
    QImage expected = background.convertToFormat(QImage::Format_RGB32);
    {
        QImage logoKeyed = logo;
        for (int y = 0; y < logoKeyed.height(); ++y)
            for (int x = 0; x < logoKeyed.width(); ++x)
                if (logoKeyed.pixel(x, y) == key)
                    logoKeyed.setPixel(x, y, qRgba(0, 0, 0, 0));
        // The enclosing block ends the painter's life before the finished picture is scaled below.
        QPainter p(&expected);
        p.drawImage(0, 0, logoKeyed);
    }
    const QSize half = shown.size() / 2;
    const double whole = MeanDifference(shown.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                        expected.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // Comes before the division, so a count of zero never reaches it, and a mean over a handful of
    // pixels decides nothing.
    if (groundCount < 1000)
        return ::testing::AssertionFailure() << "too little ground (" << groundCount << " pixels) to judge the logo";
    const double groundDiff = groundSum / groundCount;
    // Either measure alone is enough to fail: the first finds a ground that is not see-through,
    // the second also a logo that is missing or out of place.
    if (groundDiff > SamePictureLimit || whole > SamePictureLimit)
        return ::testing::AssertionFailure() << "the logo's ground differs from the background picture by "
                                             << groundDiff << " per channel, the logo over the background by " << whole
                                             << " (at most " << SamePictureLimit << " each)";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StatusLineReadable()
{
    struct Part {
        platform::Label& label;
        std::string text;
    };
    // Listed from left to right; the check against the previous part relies on this order. llround
    // takes halves away from zero, so a score of 12.5 is expected as "13".
    const Part parts[] = {
        {Game->lbl_Pkt, "Punktestand:"},
        {Game->lbl_Punkte, std::to_string(std::llround(score))},
        {Game->lbl_Versuche, "Versuche:"},
        {Game->lbl_Klick, std::to_string(std::llround(attempts))},
        {Game->lbl_Zeit, "Zeit:"},
        {Game->lbl_Time, std::to_string(nowTime - startTime)},
        {Game->lbl_Sek, "sek."},
    };
    QWidget* window = Game->Window();
    if (!Game->Visible())
        return ::testing::AssertionFailure() << "the game window is not shown";
    // The client area is cut to the window, so letters beyond the window's edge count as outside.
    const QRect client = InWindow(Game->Client()).intersected(QRect(QPoint(0, 0), window->size()));
    // One rectangle around all the labels, so that the window is grabbed once and each label is
    // looked up in the same picture.
    QRect strip;
    for (const Part& part : parts)
        strip |= InWindow(part.label.Widget());
    const QImage shown = window->grab(strip.intersected(client)).toImage().convertToFormat(QImage::Format_RGB32);
    // Where the grabbed strip starts in the window; label positions are shifted back by this much
    // before its pixels are read.
    const QPoint stripAt = strip.intersected(client).topLeft();

    QRect previous;
    std::string previousText;
    for (const Part& part : parts) {
        QWidget* w = part.label.Widget();
        const std::string caption = part.label.Caption();
        // Checked first, so that the measurements below are made on the text that belongs there.
        if (caption != part.text)
            return ::testing::AssertionFailure() << "the status line shows \"" << caption << "\" where \"" << part.text
                                                 << "\" belongs";
        if (!part.label.Visible() || !w->isVisible())
            return ::testing::AssertionFailure() << "\"" << caption << "\" is not shown";
        const QRect place = InWindow(w);
        const QFontMetrics fm(w->font());
        const QString text = QString::fromStdString(caption);
        // The letters' pixels, by the test's own measure of the label's font.
        const QRect ink = fm.boundingRect(text).translated(place.left(), place.top() + fm.ascent());
        // boundingRect is relative to the baseline, hence the shift by the ascent: with the label
        // at 500, an ascent of 12 and a top of -9, the ink starts at 503. This takes the text to
        // sit at the label's top left. One pixel of slack allows for rounded font measures.
        if (!place.adjusted(-1, -1, 1, 1).contains(ink))
            return ::testing::AssertionFailure() << "\"" << caption << "\" is cut off: its letters cover " << RectText(ink)
                                                 << ", the label only " << RectText(place);
        if (!client.contains(ink))
            return ::testing::AssertionFailure() << "\"" << caption << "\" at " << RectText(ink)
                                                 << " is not inside the window's client area " << RectText(client);
        // The first part has no predecessor. After that, the letters must start right of the
        // previous ones and share at least one row with them: if those end at column 80, a start
        // at 81 passes and one at 80 fails.
        if (!previous.isNull() && (ink.left() <= previous.right() || ink.top() > previous.bottom() ||
                                   ink.bottom() < previous.top()))
            return ::testing::AssertionFailure() << "\"" << caption << "\" at " << RectText(ink) << " is not clear of \""
                                                 << previousText << "\" at " << RectText(previous)
                                                 << " on the same line";
        // Painted: about as many bright pixels as the letters make on black.
        const QRect at = place.translated(-stripAt).intersected(shown.rect());
        int bright = 0;
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                bright += Bright(shown.pixel(x, y));
        const int letters = BrightPixelsOf(text, w->font());
        // Half is enough, since letters drawn over the window's ground need not come out pixel for
        // pixel as on plain black: where the reference counts 40, 20 pass and 19 fail.
        if (bright * 2 < letters)
            return ::testing::AssertionFailure() << "\"" << caption << "\" is not painted: " << bright
                                                 << " bright pixels where its letters make " << letters;
        // Remembers the letters' rectangle, not the label's, so labels may overlap as long as
        // their letters stay apart.
        previous = ink;
        previousText = caption;
    }
    return ::testing::AssertionSuccess();
}
