// Every text of every window whole at every scale the small-screen fit can
// choose, from the full size down to its lowest: no label reaches past its
// own area (where it would be clipped), past the window's client area, or
// under a control that lies above it.
#include "support/Program.h"

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menu.h"
#include "platform/ui/desktop/ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<platform::Form*> AllWindows() { return {Begin, Game, Info, Highscore, Help}; }

// The pixels a line of text inks, drawn as a label draws it: from its
// left edge, its baseline at the font's ascent. Metrics only promise a rect
// that covers the ink, often a pixel more; the drawing tells exactly.
QRect InkOf(const QString& line, const QFont& font)
{
    const QFontMetrics fm(font);
    const int pad = fm.height();
    QImage image(fm.horizontalAdvance(line) + 2 * pad, fm.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pad, pad + fm.ascent(), line);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128)
                ink |= QRect(x - pad, y - pad, 1, 1);
    return ink;
}

// Where the label's text is cut, or nothing when it is whole.
std::string CutOf(const platform::Label& label)
{
    const QWidget* w = label.Widget();
    const QWidget* client = w->parentWidget();
    const QFontMetrics fm(w->font());
    const QStringList lines = QString::fromStdString(label.Caption()).split(QLatin1Char('\n'));
    const int pitch = lines.size() > 1 ? (w->height() - fm.height()) / (lines.size() - 1) : 0;
    std::ostringstream cut;
    for (int i = 0; i < lines.size(); ++i) {
        // The line's ink, in the label's and in the client area's coordinates;
        // a line too small to ink a pixel visibly has nothing to cut.
        const QRect ink = InkOf(lines[i], w->font()).translated(0, i * pitch);
        if (ink.isNull())
            continue;
        const QRect inClient = ink.translated(w->pos());
        const std::string line = lines[i].toStdString();
        if (!w->rect().contains(ink))
            cut << "\"" << line << "\" reaches past the label's own area (" << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height() << " in " << w->width() << "x" << w->height() << "); ";
        if (!client->rect().contains(inClient))
            cut << "\"" << line << "\" reaches past the window's client area at " << inClient.right() << ","
                << inClient.bottom() << " of " << client->width() << " x " << client->height() << "; ";
        // Controls stacked above the label (later siblings), other labels
        // aside: their ground is transparent.
        bool above = false;
        for (const QObject* sibling : client->children()) {
            if (sibling == w) {
                above = true;
                continue;
            }
            const auto* other = qobject_cast<const QWidget*>(sibling);
            if (!above || !other || !other->isVisibleTo(client) || !other->geometry().intersects(inClient))
                continue;
            if (dynamic_cast<const platform::Label*>(platform::Control::Of(other)))
                continue;
            if (platform::Control::Of(other))
                cut << "\"" << line << "\" lies under a control at " << other->x() << "," << other->y() << "; ";
        }
    }
    return cut.str();
}

class TextFit : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        font_ = QApplication::font();
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        platform::SetScreenScale(1.0);
        QApplication::setFont(font_);
    }

    // The fit as the program makes it at start-up, at the scale a player
    // asks for: the factor the fit then chooses.
    static double FitAt(double factor)
    {
        setenv("QT_SCALE_FACTOR", std::to_string(factor).c_str(), 1);
        platform::TakeOverQtScale();
        return platform::FitLargestWindow(platform::WindowExtent{100, 0, 869, 740, true});
    }

    QFont font_;
};

// Catches a text cut at the window's edge or by its own area at a scale the
// fit chooses (the info window's "© 2026 Korvan-Memo-Team" at 0.879), in
// each window, with every text it shows in a game: both levels, a finished
// game in the high-score list.
TEST_F(TextFit, EveryLabelIsWholeAtEveryScaleTheFitCanChoose)
{
    // Every hundredth the fit chooses for a small screen, below its lowest
    // (it stays there), and scales a player may ask for between them (a
    // 1366 x 768 output gave 0.879).
    std::vector<double> scales{0.879, 0.333};
    for (int hundredths = 100; hundredths >= 24; --hundredths)
        scales.push_back(hundredths / 100.0);
    for (const double asked : scales) {
        app.reset();
        ResetGameState();
        platform::SetScreenScale(1.0);
        QApplication::setFont(font_);
        const double factor = asked == 1.0 ? 1.0 : FitAt(asked);
        SCOPED_TRACE("scale " + std::to_string(factor));
        EXPECT_DOUBLE_EQ(factor, std::max(asked, 0.25)) << "the fit's lowest scale is 0.25";
        for (bool easy : {false, true}) {
            PlayLevel(easy);
            if (easy) {
                for (int k = 1; k <= 8; ++k)
                    Attempt(2 * k - 1, 2 * k);
            }
            Game->high.Action()->trigger();
            Game->help.Action()->trigger();
            Game->about.Action()->trigger();
            Begin->Show();
            for (platform::Form* f : AllWindows()) {
                ASSERT_TRUE(f->Visible()) << f->Caption();
                for (platform::Control* c : platform::Control::All()) {
                    const auto* label = dynamic_cast<const platform::Label*>(c);
                    if (!label || !label->Visible() || label->Widget()->window() != f->Window())
                        continue;
                    const std::string cut = CutOf(*label);
                    EXPECT_EQ(cut, "") << f->Caption() << (easy ? ", Leicht" : ", Schwer");
                }
            }
        }
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace
