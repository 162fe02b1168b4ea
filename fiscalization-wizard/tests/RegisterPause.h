#pragma once
// A register that stops a while as the report prints: the emulator program held (SIGSTOP) once the
// printing is under way and let go after the pause, and what its tape then shows.
#include "QtPrinters.h"
#include "ReportPrinter.h"
#include "Wait.h"

#include <Journal.h>
#include <Vontel.h>

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

namespace pellingo::testing {

// The tape's lines from the byte offset on.
inline std::vector<std::string> TapeLinesFrom(const std::filesystem::path& tape, std::uintmax_t offset)
{
    std::ifstream in(tape);
    in.seekg(static_cast<std::streamoff>(offset));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::uintmax_t TapeSize(const std::filesystem::path& tape)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(tape, error);
    return error ? 0 : size;
}

// Where the register's pause falls once `before` lines were handed to the driver.
enum class PauseAt {
    // Wherever the printing then is; mostly while the register runs a line.
    Anywhere,
    // As the next line is handed over, before its exchange begins: the line's ENQ finds the register
    // held and, past the connection's time-out, the exchange gives up on it; let go, the register
    // answers that ENQ late, when the next exchange has begun.
    LineStart,
};

// Holds the register's process, on the printing thread, as the line after `before` ones is handed over.
class HoldAtLineStart : public vontel::MemoryJournal {
public:
    HoldAtLineStart(pid_t pid, int before) : pid_(pid), before_(before) {}
    void OnSet(vontel::PropertyId id, const vontel::Value& value) override
    {
        MemoryJournal::OnSet(id, value);
        if (id != vontel::PropertyId::StringForPrinting || ++lines_ != before_ + 1) return;
        ::kill(pid_, SIGSTOP);
        int status = 0;
        ::waitpid(pid_, &status, WUNTRACED);
        held_ = true;
    }
    bool Held() const { return held_; }

private:
    pid_t pid_;
    int before_;
    int lines_ = 0;
    std::atomic<bool> held_{false};
};

// Prints lines on a thread of its own; after `before` lines were handed to the driver, holds the
// register's process for pauseMs. Waits for the register to be done with what it was sent (a status
// read after it), then checks the tape: no line twice; every line once, in order, when the printing
// ended without error, else the error is the connection's "Ошибка -1, Нет связи" and the tape holds
// the first lines only. Returns whether the printing ended whole.
inline bool PrintsEachLineOnceThroughAPause(vontel::Vontel& drv, const QStringList& lines, pid_t pid,
                                            const std::filesystem::path& tape, int before, int pauseMs,
                                            PauseAt at = PauseAt::Anywhere)
{
    const std::uintmax_t offset = TapeSize(tape);
    std::shared_ptr<HoldAtLineStart> holder;
    std::shared_ptr<vontel::MemoryJournal> journal;
    if (at == PauseAt::LineStart)
        journal = holder = std::make_shared<HoldAtLineStart>(pid, before);
    else
        journal = std::make_shared<vontel::MemoryJournal>();
    drv.setJournal(journal);
    std::exception_ptr error;
    std::thread print([&] {
        try {
            PrintReportLines(drv, lines);
        } catch (...) {
            error = std::current_exception();
        }
    });
    const auto sent = [&journal] {
        const std::vector<std::string> calls = journal->calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), "PrintString"));
    };
    if (at == PauseAt::LineStart) {
        EXPECT_TRUE(WaitUntil([&] { return holder->Held(); }, 30000));
    } else {
        EXPECT_TRUE(WaitUntil([&] { return sent() >= before; }, 30000));
        ::kill(pid, SIGSTOP);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs)); // the register's own pause
    ::kill(pid, SIGCONT);
    print.join();
    drv.setJournal(nullptr);
    EXPECT_EQ(drv.GetECRStatus(), 0) << "the register answers again";
    drv.Disconnect();

    // The report's lines as they came on the tape; the feed and the cut after them are not theirs.
    QStringList printed;
    for (const std::string& line : TapeLinesFrom(tape, offset))
        if (lines.contains(QString::fromStdString(line))) printed << QString::fromStdString(line);
    std::string what;
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    }
    SCOPED_TRACE("paused " + std::to_string(pauseMs) + " ms after " + std::to_string(before) + " lines" +
                 (what.empty() ? std::string() : ", printing ended with " + what));
    if (what.empty()) {
        EXPECT_EQ(printed, lines);
    } else {
        EXPECT_EQ(what, "Ошибка -1, Нет связи");
        EXPECT_EQ(printed, lines.mid(0, printed.size())) << "the first lines, each once";
    }
    return what.empty();
}

} // namespace pellingo::testing
