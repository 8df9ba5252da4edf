// A top-level window of the program: fixed frame, no caption-bar buttons
// (also on the program's own title bar where the window system leaves the
// frame to the program), optional main menu above a client area on which
// the controls lie.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include <QPoint>

class QWidget;
class QMenuBar;

namespace platform {

class Control;
class FormWindow;
class TitleBar;

// Who draws the forms' title bars. Automatic: the window system, except on
// Wayland where it leaves the frame to the program (Qt would then draw one
// with a maximise button that cannot work): there the program draws its own.
enum class TitleBars { Automatic, Own, WindowSystem };

// Who places the windows. Automatic: the compositor on Wayland, where the
// program can neither move a window nor learn where it is, else the program.
enum class Placement { Automatic, Compositor, Program };

struct Color {
    int r, g, b;
};
namespace Colors {
constexpr Color White{255, 255, 255};
constexpr Color Black{0, 0, 0};
constexpr Color ButtonFace{240, 240, 240};
constexpr Color ButtonShadow{160, 160, 160};
constexpr Color Desktop{58, 110, 165};
}  // namespace Colors

class Form {
public:
    // Nominal frame metrics. Width and Height are outer sizes: the client
    // area is the outer size less the frame, the caption bar and, when the
    // form has one, the menu line.
    static constexpr int FrameWidth = 3;
    static constexpr int CaptionHeight = 22;
    static constexpr int MenuHeight = 20;

    explicit Form(const std::string& caption);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    void SetClientSize(int width, int height);
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }

    void SetWidth(int outerWidth);
    void SetHeight(int outerHeight);
    int Width() const;
    int Height() const;

    void SetLeft(int left);
    void SetTop(int top);
    int Left() const { return left_; }
    int Top() const { return top_; }

    void SetColor(Color color);
    std::string Caption() const { return caption_; }

    // Shows the form where it was; a form already shown comes to the front
    // and gets the keyboard, and stays where and as it is.
    void Show();
    void Hide();
    bool Visible() const;
    // Closes the form: the main form ends the program, any other is hidden.
    void Close();

    // The window system asks the form to close (a key, the task bar).
    virtual void CloseRequested() { Close(); }

    // The keyboard order of the focusable controls; the first gets the focus.
    void SetTabOrder(std::initializer_list<Control*> controls);

    // Tells a screen reader something that just happened, for it to speak
    // at once wherever the focus is (a found pair, a miss). The text stays
    // readable as the form's latest notice until the next one.
    void Announce(const std::string& text);

    // For the controls and menus of this form.
    QWidget* Client() const;
    QMenuBar* MenuBar();
    QWidget* Window() const;
    // The title bar the program draws itself, or null where the window
    // system draws it (or none is decided yet: before the first show).
    TitleBar* OwnTitleBar() const { return titleBar_; }

    // Who draws the title bars of forms shown from now on; Automatic unless
    // set. A form keeps the bar it was first shown with.
    static void SetTitleBars(TitleBars who);
    // Whether the program draws the title bars, as decided by the first
    // form shown (or as set); false before that.
    static bool DrawsOwnTitleBars();
    // Who places the windows from now on; Automatic unless set.
    static void SetPlacement(Placement who);
    // Told whenever a form asks the window system to bring it to the front
    // and give it the keyboard; for tests. An empty function stops it.
    static void SetActivationWatch(std::function<void(const Form&)> watch);

private:
    friend class FormWindow;
    void applyGeometry();
    void useOwnTitleBar();
    void bringForward();
    void moveWindow();
    // A move that the form did not ask for: the window is now there.
    void windowMoved(int left, int top);

    std::string caption_;
    FormWindow* window_;
    QWidget* client_;
    QMenuBar* menuBar_ = nullptr;
    TitleBar* titleBar_ = nullptr;
    QWidget* notice_ = nullptr;
    Control* firstFocus_ = nullptr;
    bool hasMenu_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int left_ = 0;
    int top_ = 0;
    bool movingWindow_ = false;
    // Where the compositor is taken to have put the window, for a window it
    // places: in the middle of the output, at the size it first came with.
    QPoint placedCorner_;
};

}  // namespace platform
