// The faces the labels are set in. Their places and the windows' sizes are
// measured for Open Sans (the help text for its light face); another face
// that fontconfig hands out in its stead sets every text differently.
#include "support/Program.h"

#include <QCoreApplication>
#include <QFontInfo>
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

}  // namespace
