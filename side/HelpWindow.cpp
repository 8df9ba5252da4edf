// The help window.
#include "HelpWindow.h"

#include "app/LoadPicture.h"
#include "app/Pictures.h"
#include "platform/pictures/JpegImage.h"

#include <algorithm>
#include <utility>
#include <vector>

using platform::Bind;

THelp* Help = nullptr;

namespace {
platform::JpegImage* jpg = new platform::JpegImage;  // this window's decoder, kept for the run
}

const char* const HelpText =
    "Ziel des Spiels ist es, alle Bildpaare mit möglichst wenigen Versuchen in kürzester Zeit zu finden.\n"
    "Hierfür klicken Sie zwei Bilder an. Diese werden aufgedeckt und verglichen. Stimmen die Bilder\n"
    "überein, wird das entsprechende Produkt rechts als gefunden dargestellt. Dieses Bilderpaar wird\n"
    "nun nicht mehr auf der Spielfläche angezeigt.\n"
    "Stimmen Sie nicht überein, werden die beiden gewählten Bilder nach ca. 3 Sekunden wieder\n"
    "verdeckt.\n"
    "\n"
    "\n"
    "\n"
    "Mit dem Button ''Starten'' starten Sie das Spiel.\n"
    "Den Schwierigkeitsgrad bestimmen Sie in der Auswahlleiste unter dem Punkt\n"
    "''Schwierigkeitsgrad''. Sie haben die Auswahlmöglichkeiten ''Leicht'' und ''Schwer''.\n"
    "\n"
    "\n"
    "\n"
    "Haben Sie alle Bildpaare gefunden, wird eine Highscoreliste angezeigt. Auf dieser wird die\n"
    "Anzahl der Spiele, der erreichte Punktestand und der gespielte Schwierigkeitsgrad angezeigt.\n"
    "Die Highscoreliste verlassen Sie mit dem Button ''Schließen''\n"
    "\n"
    "\n"
    "\n"
    "In der Auswahlleiste haben Sie die Möglichkeit, nochmals zu spielen, oder das Spiel zu beenden.\n"
    "Wählen Sie hierzu den Punkt ''Spiel''.";

THelp::THelp() : Form("Korvan-Memo Hilfe")
{
    DefineWindow();

    SetLeft(345);
    SetTop(92);
    // Checked now, decoded when the player first opens the window.
    LoadPicture(*jpg, "Data\\Pics\\Back\\backL.jpg", img_back, platform::JpegImage::Decoding::WhenShown);
    lbl_Text.SetCaption(HelpText);
}

void THelp::DefineWindow()
{
    SetClientSize(649, 556);
    SetColor(platform::Colors::Desktop);

    img_back.SetBounds(0, 0, 650, 561);
    img_back.SetStretch(true);

    // 14 pixels rather than the designed 15: the face that stands in for
    // the designed one is wider and has a larger x-height, and at 15 pixels
    // the longest line would end past the window's right edge.
    const platform::Font bold{"Frutiger Light", FontHeight, true, platform::Colors::White};
    const platform::Font regular{"Frutiger Light", FontHeight, false, platform::Colors::White};
    struct {
        platform::Label& label;
        int left, top;
        const platform::Font& font;
        const char* caption;
    } labels[] = {
        {lbl_Hilfe, 300, 16, bold, "Hilfe"},
        {lbl_Text, 8, 72, regular, ""},
        {Label1, 8, 53, bold, "Zum Spiel"},
        {Label2, 8, 205, bold, "Starten des Spiels"},
        {Label3, 8, 309, bold, "Spielende"},
        {Label4, 8, 413, bold, "Beenden oder weiter spielen"},
    };
    for (auto& l : labels) {
        l.label.SetLinePitch(LinePitch);
        l.label.Define(l.font, l.left, l.top, l.caption);
    }

    BtBtn_End.SetBounds(194, 504, 244, 35);
    BtBtn_End.SetGlyph(WordPicture(QStringLiteral("Schließen")));
    BtBtn_End.SetAccessibleName("Schließen");
    BtBtn_End.OnClick(Bind(this, &THelp::BtBtn_EndClick));
    BtBtn_End.MakeCancelButton();
    SetTabOrder({&BtBtn_End});

    // A screen reader reads the help as one text, each heading before the
    // lines it stands above; the headings are not read on their own.
    lbl_Text.SetReading([this] { return platform::Reading{platform::Role::Text, ReadableText(), {}}; });
    for (platform::Label* heading : {&Label1, &Label2, &Label3, &Label4})
        heading->LeaveUnread();
}

// The help text's lines with the section headings put in where they stand
// on screen, empty lines left out.
std::string THelp::ReadableText() const
{
    std::vector<std::pair<int, std::string>> lines;
    const std::string text = lbl_Text.Caption();
    size_t start = 0;
    for (int k = 0; start <= text.size(); ++k) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            lines.emplace_back(lbl_Text.Top() + k * lbl_Text.LinePitch(), text.substr(start, end - start));
        start = end + 1;
    }
    for (const platform::Label* heading : {&Label1, &Label2, &Label3, &Label4})
        lines.emplace_back(heading->Top(), heading->Caption());
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string readable;
    for (const auto& line : lines) {
        if (!readable.empty())
            readable += '\n';
        readable += line.second;
    }
    return readable;
}

void THelp::BtBtn_EndClick() { Help->Close(); }
