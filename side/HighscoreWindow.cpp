// The high-score window.
#include "HighscoreWindow.h"

#include "app/LoadPicture.h"
#include "app/Pictures.h"
#include "platform/pictures/JpegImage.h"

using platform::Bind;

THighscore* Highscore = nullptr;

namespace {
platform::JpegImage* jpg = new platform::JpegImage;  // this window's decoder, kept for the run
}

THighscore::THighscore()
    : Form("Korvan-Memo Highscore"),
      gameLabels_{&lbl_Name1, &lbl_Name2, &lbl_Name3, &lbl_Name4, &lbl_Name5, &lbl_Name6, &lbl_Name7, &lbl_Name8, &lbl_Name9, &lbl_Name10},
      pointsLabels_{&lbl_Points1, &lbl_Points2, &lbl_Points3, &lbl_Points4, &lbl_Points5, &lbl_Points6, &lbl_Points7, &lbl_Points8, &lbl_Points9, &lbl_Points10},
      levelLabels_{&lbl_lvl1, &lbl_lvl2, &lbl_lvl3, &lbl_lvl4, &lbl_lvl5, &lbl_lvl6, &lbl_lvl7, &lbl_lvl8, &lbl_lvl9, &lbl_lvl10}
{
    DefineWindow();

    SetLeft(150);
    SetTop(70);
    LoadPicture(*jpg, "Data\\Pics\\Back\\backL.jpg", img_Back);
}

void THighscore::DefineWindow()
{
    SetClientSize(329, 401);

    img_Back.SetBounds(0, 0, 329, 401);
    img_Back.SetStretch(true);
    img_Back.SendToBack();

    const platform::Font font{"Frutiger LT 45 Light", 13, true, platform::Colors::White};
    struct {
        platform::Label& label;
        int left, top;
        const char* caption;
    } fixed[] = {
        {lbl_Highscore, 112, 16, "Highscore"}, {Label11, 40, 64, "Rang"}, {lbl_Name, 104, 64, "Spiel"},
        {lbl_Points, 168, 64, "Punkte"},      {Label22, 248, 64, "Level"}, {Label10, 48, 96, "1"},
        {Label8, 48, 120, "2"},               {Label7, 48, 144, "3"},     {Label6, 48, 168, "4"},
        {Label5, 48, 192, "5"},               {Label4, 48, 216, "6"},     {Label3, 48, 240, "7"},
        {Label2, 48, 264, "8"},               {Label1, 48, 288, "9"},     {Label9, 48, 312, "10"},
    };
    for (auto& l : fixed)
        l.label.Define(font, l.left, l.top, l.caption);
    for (int k = 1; k <= 10; ++k) {
        const int y = 72 + 24 * k;
        struct {
            platform::Label& label;
            int left;
        } row[] = {{GameLabel(k), 112}, {PointsLabel(k), 176}, {LevelLabel(k), 248}};
        for (auto& l : row)
            l.label.Define(font, l.left, y, "----");
    }

    BtBtn_End.SetBounds(40, 352, 244, 35);
    BtBtn_End.SetGlyph(WordPicture(QStringLiteral("Schließen")));
    BtBtn_End.SetAccessibleName("Schließen");
    BtBtn_End.OnClick(Bind(this, &THighscore::BtBtn_EndClick));
    BtBtn_End.MakeCancelButton();

    // A screen reader reads the table row by row, each row as one line with
    // its column names; Tab walks the rows after the button. The column
    // heads and the single cells are not read on their own.
    platform::Label* ranks[10] = {&Label10, &Label8, &Label7, &Label6, &Label5,
                                  &Label4,  &Label3, &Label2, &Label1, &Label9};
    for (platform::Label* head : {&Label11, &lbl_Name, &lbl_Points, &Label22})
        head->LeaveUnread();
    for (int k = 1; k <= 10; ++k) {
        platform::Label* rank = ranks[k - 1];
        rank->SetReading([this, rank, k] {
            // Read as speech says it: commas between the cells, and a row
            // that holds no game yet as free rather than as its dashes.
            std::string text = "Rang " + rank->Caption();
            if (GameLabel(k).Caption() == "----")
                return platform::Reading{platform::Role::Text, text + ", frei", {}};
            text += ", Spiel " + GameLabel(k).Caption() + ", Punkte " + PointsLabel(k).Caption() +
                    ", Level " + LevelLabel(k).Caption();
            return platform::Reading{platform::Role::Text, text, {}};
        });
        rank->SetFocusable({rank, &GameLabel(k), &PointsLabel(k), &LevelLabel(k)});
        GameLabel(k).LeaveUnread();
        PointsLabel(k).LeaveUnread();
        LevelLabel(k).LeaveUnread();
    }
    SetTabOrder({&BtBtn_End, ranks[0], ranks[1], ranks[2], ranks[3], ranks[4], ranks[5], ranks[6],
                 ranks[7], ranks[8], ranks[9]});
}

void THighscore::BtBtn_EndClick() { Highscore->Close(); }
