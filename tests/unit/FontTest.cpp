// The faces the labels are set in. Their places and the windows' sizes are
// measured for Open Sans (the help text for its light face); another face
// that fontconfig hands out in its stead sets every text differently.
#include "support/Program.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>

#include <string>

namespace {

class LabelFaces : public ProgramTest {};

// Catches a missing fonts-open-sans package and a label that asks for a
// face no substitution leads to Open Sans.
TEST_F(LabelFaces, LabelsAreSetInOpenSans)
{
    StartGame(true);
    Game->help.Click();
    Game->about.Click();
    Game->high.Click();
    QCoreApplication::processEvents();
    struct {
        const char* name;
        platform::Label& label;
        bool light;
    } cases[] = {
        {"Punktestand", Game->lbl_Pkt, false},   {"points", Game->lbl_Punkte, false},
        {"Versuche", Game->lbl_Versuche, false}, {"attempts", Game->lbl_Klick, false},
        {"Zeit", Game->lbl_Zeit, false},         {"seconds", Game->lbl_Time, false},
        {"sek.", Game->lbl_Sek, false},          {"help text", Help->lbl_Text, true},
        {"info version", Info->lbl_Version, false},
        {"high-score title", Highscore->lbl_Highscore, false},
    };
    for (const auto& c : cases) {
        // Qt names the light face a family of its own.
        const QFontInfo info(c.label.Widget()->font());
        EXPECT_EQ(info.family().toStdString(), c.light ? "Open Sans Light" : "Open Sans") << c.name;
    }
}

// Catches a label that shows at a stale size: one whose text changed while
// its window was hidden shows the whole new text, by the test's own measure
// of its font, once the window opens.
TEST_F(LabelFaces, ALabelChangedWhileItsWindowWasHiddenFitsItsTextWhenShown)
{
    ASSERT_TRUE(CreateWindows());
    app->MainForm()->Show();
    platform::Label& version = Info->lbl_Version;
    const QString longer = QStringLiteral("Version 1.3.3 mit einer längeren Zeile");
    version.SetCaption(longer.toStdString());
    Begin->about.Click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Info->Visible());
    const QWidget* shown = version.Widget();
    const QFontMetrics fm(shown->font());
    EXPECT_EQ(shown->width(), fm.horizontalAdvance(longer));
    EXPECT_EQ(shown->height(), fm.height());
    EXPECT_EQ(version.Width(), shown->width());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
