#pragma once
// Errors of the wizard. Each reaches the user through the page frame: an EAbort silently, any
// other with its text in an error box.
#include <EError.h>

#include <string>
#include <utility>

namespace pellingo {

// Ends an operation without a message box (a cancel the user asked for); the text is what a
// task's state shows afterwards.
class EAbort : public common::EAbort {
public:
    explicit EAbort(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

// A driver call that had to succeed and did not: "Ошибка <code>, <description>".
class EDriverError : public common::EError {
public:
    EDriverError(int code, const std::string& text) : common::EError(text), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

} // namespace pellingo
