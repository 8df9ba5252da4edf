// A label: text on a transparent ground, sized to its text.
#pragma once

#include "Control.h"
#include "Form.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

class FocusFrame;
class LabelWidget;

struct Font {
    std::string family;
    int pixelHeight;  // character height in pixels
    bool bold = false;
    Color color = Colors::Black;
};

class Label : public Control {
public:
    explicit Label(Form& owner);
    ~Label() override;

    void SetFont(const Font& font);
    // How a window's definition sets a label up: font, place and text.
    void Define(const Font& font, int left, int top, const std::string& caption);
    // Text breaks into lines only where it holds a line feed. Setting the
    // text it already shows changes nothing and paints nothing.
    void SetCaption(const std::string& text);
    std::string Caption() const;

    // Distance between the tops of two lines; 0 takes the font's own.
    void SetLinePitch(int pixels);
    int LinePitch() const;

    // A keyboard user can stop on the label with Tab, to hear it read. Its
    // focus frame goes around the given labels together (the label itself
    // when none are given): a value with its caption, a row of a table.
    void SetFocusable(std::initializer_list<const Control*> framed = {});

protected:
    Reading DefaultReading() const override;
    void TakeDeferredSize() const override;

private:
    friend class LabelWidget;
    LabelWidget* view_;
    FocusFrame* frame_ = nullptr;
    std::vector<const Control*> framed_;
};

}  // namespace platform
