// The application object: the process's title and icon, the forms it
// creates in order, the main form whose closing ends the event loop.
#pragma once

#include "Form.h"

#include <functional>
#include <string>
#include <vector>

class QImage;

namespace platform {

// Sets up the window system once per process; the program and the tests
// call it before anything else. Fonts asked for by the windows are mapped
// to installed ones here.
void InitializeWindowSystem(int& argc, char** argv);

std::string ApplicationTitle();

class Application {
public:
    Application();
    ~Application();  // destroys the forms, the last created first
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Instance();

    void SetTitle(const std::string& title);
    void SetIcon(const QImage& icon);

    // Makes a form of class T and stores its address in `ref`. The first
    // form created is the main form. When the constructor fails, `ref` stays
    // null and the failure goes on to the caller.
    template <class T>
    void CreateForm(T*& ref)
    {
        ref = nullptr;
        ref = new T();
        adopt(ref, [&ref] {
            delete ref;
            ref = nullptr;
        });
    }

    Form* MainForm() const { return forms_.empty() ? nullptr : forms_.front().form; }

    // Shows the main form and runs the event loop until termination.
    int Run();
    // Ends the event loop once the running handler has returned.
    void Terminate();
    // Closes every form in the order of creation, the main form first,
    // which ends the program.
    void CloseAll();
    bool Terminated() const { return terminated_; }

private:
    struct Owned {
        Form* form;
        std::function<void()> destroy;
    };
    void adopt(Form* form, std::function<void()> destroy);

    std::vector<Owned> forms_;
    bool terminated_ = false;
};

}  // namespace platform
