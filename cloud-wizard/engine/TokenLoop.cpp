/*
 * Runs the wait for the token. RunAttempts asks the device again and again and tells the answers
 * 54 and 210 apart. ObtainToken wraps it with the busy scope, a cleared cancel flag and the
 * progress bar. Each wait takes 25 of the 500 progress units, and budget counts what is left.
 * CompleteProgress gets that rest when the loop ends, also when an exception leaves it.
 */
#include "TokenLoop.h"

#include "Format.h"
#include "Nimbar.h"

#include "QtText.h"

#include <algorithm>

namespace nimbar {

namespace {

constexpr int kMaxAttempts = 18;
constexpr int kRestartAttempt = 9;
constexpr int kRegisteringWaitMs = 19000;
constexpr int kNoServersWaitMs = 15000;
constexpr int kNoServersLimit = 3;
constexpr int kWaitUnits = 25;
constexpr int kProgressBudget = 500;
constexpr int kFinalPauseMs = 500;

// The attempts; budget is what remains of the progress units.
TokenOutcome RunAttempts(TNimbar& engine, int scalerTimeout, int& budget)
{
    using common::GetResQ;
    auto add = [&engine](const QString& text) { engine.ReportStatus(text, false); };
    auto cancelled = [&] {
        if (!engine.CancelOper())
            return false;
        add(GetResQ("Получение токена из Финансового сервера отменено пользователем"));
        return true;
    };
    int noServers = 0;
    bool registeringShown = false;
    add(GetResQ("Получение токена из Финансового сервера:"));
    for (int attempt = 1;; ++attempt) {
        add(Format(GetResQ("Попытка получения токена %d  ..."), {attempt}));
        const int code = engine.GetQuilToken();
        engine.ReportStatus(Format(GetResQ("Попытка получения токена %d : (%d) %s"),
                                   {attempt, code, engine.ResultCodeDescription()}),
                            true);
        engine.Clock().ProcessMessages();

        if (code == 0)
            return TokenOutcome::Received;
        if (code == kTokenNoServers) {
            ++noServers;
            // The hint is shown only when the very first attempt answers 210.
            if (attempt == 1 && noServers == 1) {
                add(GetResQ("Ожидание подключения к серверу."));
                add(GetResQ("Операция может занять до 1 минуты, не выключайте кассу."));
            }
            // Example: 210 at attempts 1, 2 and 3 ends the loop at attempt 3. After a 54 at
            // attempt 1, three 210 answers end it at attempt 4.
            if (attempt >= kNoServersLimit && noServers >= kNoServersLimit)
                return TokenOutcome::ServersUnreachable;
            engine.WaitWithProgress(kWaitUnits, kNoServersWaitMs / scalerTimeout);
            budget -= kWaitUnits;
            // A confirmed cancel closes the wizard: no further request goes to the device.
            if (cancelled())
                return TokenOutcome::Cancelled;
            continue;
        }
        // Any other answer resets the count, so only consecutive 210 answers add up.
        noServers = 0;
        if (code != kTokenRegistering)
            return TokenOutcome::DriverError; // 107, -6 ... -1 and every other code
        if (!registeringShown) {
            registeringShown = true;
            add(GetResQ("Ожидание регистрации кассы."));
            add(GetResQ("\r\n На серверах системы начат процесс автоматической проверки и регистрации новой кассы. \r\n "
                        "Мастер регистрации может несколько раз перезагрузить кассу. Процесс проверки на серверах займет "
                        "несколько минут, мастер регистрации будет периодически проверять состояние кассы на сервере. "
                        "При этом будут выводится сообщения об ошибках, пока проверка не будет завершена. \r\n Это "
                        "штатная ситуация для кассы, которая ранее не имела доступа к серверам системы. \r\n"));
            add(GetResQ("ОПЕРАЦИЯ МОЖЕТ ЗАНЯТЬ ДО 5 МИНУТ, НЕ ВЫКЛЮЧАЙТЕ КАССУ!"));
        }
        // A 54 at attempt 18 gives up without a further wait.
        if (attempt >= kMaxAttempts)
            return TokenOutcome::RegistrationRefused;
        // The restart runs only when attempt 9 answers 54; a 210 at attempt 9 goes on without it.
        if (attempt == kRestartAttempt && !engine.SetParamAndRestart())
            return TokenOutcome::DriverError;
        engine.WaitWithProgress(kWaitUnits, kRegisteringWaitMs / scalerTimeout);
        budget -= kWaitUnits;
        if (cancelled())
            return TokenOutcome::Cancelled;
    }
}

} // namespace

TokenOutcome ObtainToken(TNimbar& engine, int scalerTimeout)
{
    TNimbar::BusyScope busy(engine);
    engine.setCancelOper(false);
    int budget = kProgressBudget;
    TokenOutcome outcome;
    try {
        // max keeps the divisor at least 1, so a scaler of 0 or less waits the full time.
        outcome = RunAttempts(engine, std::max(scalerTimeout, 1), budget);
    } catch (...) {
        engine.CompleteProgress(budget, kFinalPauseMs);
        throw;
    }
    engine.CompleteProgress(budget, kFinalPauseMs);
    return outcome;
}

} // namespace nimbar
