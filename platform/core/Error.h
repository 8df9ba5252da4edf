// The program's one exception class, and steps that must run to the end
// even when one of them fails.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace platform {

// Every failure of the program is thrown as an Error carrying its message.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Runs steps that must all happen even when one of them fails, and keeps the
// first failure to pass on once they have: a rule that must finish its work
// (reset an attempt, say) uses it so that a broken file can't leave the game
// half-way.
class FailureLater {
public:
    template <class Step>
    void Run(Step&& step)
    {
        try {
            step();
        } catch (...) {
            if (!first_)
                first_ = std::current_exception();
        }
    }
    void Rethrow()
    {
        if (first_)
            std::rethrow_exception(first_);
    }

private:
    std::exception_ptr first_;
};

}  // namespace platform
