// Playing without a mouse and without sight: the board takes the keyboard,
// the arrow keys move its focus frame over the places of the grid as they lie
// on screen, and a screen reader hears every card by its place and whether it
// lies face up, the status under the board, and each judgement as it happens.
#include "GameState.h"
#include "GameWindow.h"

#include "platform/core/NumberText.h"

using platform::Reading;
using platform::Role;

namespace {
// A caption as speech is to say it: without the colon that ends it on screen.
std::string spoken(const platform::Label& caption)
{
    std::string text = caption.Caption();
    while (!text.empty() && (text.back() == ':' || text.back() == ' '))
        text.pop_back();
    return text;
}
}  // namespace

void TGame::DefineAccess()
{
    board.SetAccessibleName("Spielfeld");
    board.SetReading([this] { return BoardReading(); });
    board.SetPictures(std::vector<platform::Picture*>(std::begin(cards_), std::end(cards_)));
    board.OnArrow([this](platform::Arrow arrow) { BoardArrow(arrow); });
    for (int n = 1; n <= 36; ++n)
        Card(n).SetReading([this, n] { return CardReading(n); });

    // Each value is read with its caption as speech says it, without the
    // colon that speech would read out as a word: "Punktestand 120",
    // "Versuche 4", "Zeit 37 Sekunden". The captions on their own are not read.
    lbl_Punkte.SetReading([this] { return Reading{Role::Text, spoken(lbl_Pkt) + ' ' + lbl_Punkte.Caption(), {}}; });
    lbl_Klick.SetReading([this] { return Reading{Role::Text, spoken(lbl_Versuche) + ' ' + lbl_Klick.Caption(), {}}; });
    lbl_Time.SetReading([this] { return Reading{Role::Text, spoken(lbl_Zeit) + ' ' + lbl_Time.Caption() + " Sekunden", {}}; });
    for (platform::Label* caption : {&lbl_Pkt, &lbl_Versuche, &lbl_Zeit, &lbl_Sek})
        caption->LeaveUnread();
    lbl_Punkte.SetFocusable({&lbl_Pkt, &lbl_Punkte});
    lbl_Klick.SetFocusable({&lbl_Versuche, &lbl_Klick});
    lbl_Time.SetFocusable({&lbl_Zeit, &lbl_Time, &lbl_Sek});

    // Tab goes from the board to the three values and back to the board.
    SetTabOrder({&board, &lbl_Punkte, &lbl_Klick, &lbl_Time});
}

// The card dealt to a place of the grid and still lying there; 0 for none.
int TGame::CardAt(int col, int row) const
{
    const int dealt = CurrentLevel().cards;
    for (int n = 1; n <= dealt; ++n) {
        if (cellCol[n - 1] == col && cellRow[n - 1] == row && !pairFound[PairOfCard(n) - 1])
            return n;
    }
    return 0;
}

// Puts the board's focus frame on a place of the grid.
void TGame::FocusPlace(int col, int row)
{
    focusCol = col;
    focusRow = row;
    const int g = CurrentLevel().grid;
    board.SetBounds(0, 0, colX[g - 1] + 110, rowY[g - 1] + 110);
    board.SetPlace(colX[col], rowY[row], 100, 100);
}

// Left and Right go to the previous and the next card in reading order, row
// by row; Up and Down to the nearest card in the nearest row above or below.
// Places whose card has left the board are passed over; where no card lies
// that way, the frame stays.
void TGame::BoardArrow(platform::Arrow arrow)
{
    const int g = CurrentLevel().grid;
    const int here = focusRow * g + focusCol;
    switch (arrow) {
    case platform::Arrow::Right:
        for (int i = here + 1; i < g * g; ++i)
            if (CardAt(i % g, i / g) != 0)
                return FocusPlace(i % g, i / g);
        break;
    case platform::Arrow::Left:
        for (int i = here - 1; i >= 0; --i)
            if (CardAt(i % g, i / g) != 0)
                return FocusPlace(i % g, i / g);
        break;
    case platform::Arrow::Down:
        for (int row = focusRow + 1; row < g; ++row)
            if (FocusNearestInRow(row))
                return;
        break;
    case platform::Arrow::Up:
        for (int row = focusRow - 1; row >= 0; --row)
            if (FocusNearestInRow(row))
                return;
        break;
    }
}

// The card of the row nearest to the frame's column, the left one of two
// equally near.
bool TGame::FocusNearestInRow(int row)
{
    const int g = CurrentLevel().grid;
    for (int d = 0; d < g; ++d) {
        for (int col : {focusCol - d, focusCol + d}) {
            if (col >= 0 && col < g && CardAt(col, row) != 0) {
                FocusPlace(col, row);
                return true;
            }
        }
    }
    return false;
}

// A face's name as its picture file gives it; "Bild 7" for pair 7 when the
// file names none.
std::string TGame::FaceName(int n)
{
    const std::string& name = Card(n).PictureName();
    return name.empty() ? "Bild " + platform::IntToText(PairOfCard(n)) : name;
}

// The faces of the cards open in this attempt in the order they were turned:
// "Tasse, dann Rakete".
std::string TGame::OpenFaces()
{
    std::string text;
    auto add = [&](int n) {
        if (!text.empty())
            text += ", dann ";
        text += FaceName(n);
    };
    if (firstTurned >= 1 && faceUp[firstTurned - 1])
        add(firstTurned);
    for (int n = 1; n <= 36; ++n) {
        if (faceUp[n - 1] && n != firstTurned)
            add(n);
    }
    return text;
}

// On the board a card is a button named by its place, face down or face up
// with its picture's name, and unavailable while it can't be turned. In the
// tray it is the picture of a found pair; hidden, or never dealt, it is not
// offered at all.
Reading TGame::CardReading(int n)
{
    if (!Card(n).Visible() || cellCol[n - 1] == 999)
        return {};
    if (pairFound[PairOfCard(n) - 1])
        return {Role::Picture, FaceName(n), "gefunden"};
    Reading r{Role::Button,
              "Karte Zeile " + platform::IntToText(cellRow[n - 1] + 1) + ", Spalte " +
                  platform::IntToText(cellCol[n - 1] + 1),
              faceUp[n - 1] ? "aufgedeckt " + FaceName(n) : "verdeckt"};
    r.available = Card(n).Enabled() && openCount < 2;
    return r;
}

// The board names the place of its frame when no card lies there any more.
Reading TGame::BoardReading()
{
    Reading r{Role::Group, "Spielfeld", {}};
    if (CardAt(focusCol, focusRow) == 0)
        r.description = "leerer Platz Zeile " + platform::IntToText(focusRow + 1) + ", Spalte " +
                        platform::IntToText(focusCol + 1);
    return r;
}
