// The high-score window: the ten best results of this run, with game number,
// points and level.
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PictureButton.h"

// Shows a table of ten rows whose cells are separate labels, reached by row number through three
// pointer arrays. The constructor fills the arrays first, because DefineWindow already goes
// through them to place each row and set its cells to "----". Later TGame::UpdateHighscore writes
// new captions through the same accessors and leaves a cell as it is while its stored value is
// zero. The window holds captions only; the scores stay with TGame.
class THighscore : public platform::Form {
public:
    THighscore();

    platform::Picture img_Back{*this};
    platform::Label lbl_Highscore{*this};
    platform::Label lbl_Name{*this};
    platform::Label lbl_Points{*this};
    platform::Label lbl_Name1{*this};
    platform::Label lbl_Name2{*this};
    platform::Label lbl_Name3{*this};
    platform::Label lbl_Name4{*this};
    platform::Label lbl_Name5{*this};
    platform::Label lbl_Name6{*this};
    platform::Label lbl_Name7{*this};
    platform::Label lbl_Name8{*this};
    platform::Label lbl_Name9{*this};
    platform::Label lbl_Name10{*this};
    platform::Label lbl_Points1{*this};
    platform::Label lbl_Points2{*this};
    platform::Label lbl_Points3{*this};
    platform::Label lbl_Points4{*this};
    platform::Label lbl_Points5{*this};
    platform::Label lbl_Points6{*this};
    platform::Label lbl_Points7{*this};
    platform::Label lbl_Points8{*this};
    platform::Label lbl_Points9{*this};
    platform::Label lbl_Points10{*this};
    platform::PictureButton BtBtn_End{*this};
    // The rank numbers do not follow the member names: Label10 shows "1", Label8 "2", Label1 "9"
    // and Label9 "10". The ranks array in DefineWindow brings them into row order.
    platform::Label Label1{*this};
    platform::Label Label2{*this};
    platform::Label Label3{*this};
    platform::Label Label4{*this};
    platform::Label Label5{*this};
    platform::Label Label6{*this};
    platform::Label Label7{*this};
    platform::Label Label8{*this};
    platform::Label Label9{*this};
    platform::Label Label10{*this};
    platform::Label Label11{*this};
    // Declared out of row order; the constructor lists them from 1 to 10 in levelLabels_.
    platform::Label lbl_lvl9{*this};
    platform::Label lbl_lvl8{*this};
    platform::Label lbl_lvl7{*this};
    platform::Label lbl_lvl6{*this};
    platform::Label lbl_lvl5{*this};
    platform::Label lbl_lvl4{*this};
    platform::Label lbl_lvl3{*this};
    platform::Label lbl_lvl2{*this};
    platform::Label lbl_lvl10{*this};
    platform::Label Label22{*this};
    platform::Label lbl_lvl1{*this};

    void BtBtn_EndClick();

    // The three labels of row k (1 … 10).
    platform::Label& GameLabel(int k) { return *gameLabels_[k - 1]; }
    // The caller must keep k within 1 to 10: row 10 is index 9, the last entry.
    platform::Label& PointsLabel(int k) { return *pointsLabels_[k - 1]; }
    platform::Label& LevelLabel(int k) { return *levelLabels_[k - 1]; }

private:
    void DefineWindow();

    // These point at the label members above and own nothing.
    platform::Label* gameLabels_[10];
    platform::Label* pointsLabels_[10];
    platform::Label* levelLabels_[10];
};

extern THighscore* Highscore;
