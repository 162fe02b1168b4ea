/*
 * Each test gets a fresh TDriver whose link goes straight to a ScriptedRegister. A MemoryJournal
 * records every property set and method called as text lines such as "set TableNumber=15" or "call
 * WriteTable=0". Taken hands back the lines so far and empties the journal, so each check sees
 * only what followed the previous one. TearDown drops the driver before the isolated state is torn
 * down.
 */
#pragma once
// A TDriver over a scripted register with a journal of what was set and called.
#include "Journal.h"
#include "ScriptedRegister.h"
#include "TDriver.h"
#include "VontelTesting.h"

#include <memory>
#include <string>
#include <vector>

namespace quorbin::testing {

class SlipDriver : public vontel::testing::IsolatedState {
protected:
    void SetUp() override
    {
        IsolatedState::SetUp();
        drv = std::make_unique<TDriver>();
        drv->setLink(std::make_shared<vontel::DirectLink>(reg));
        drv->setJournal(journal);
    }
    void TearDown() override
    {
        drv.reset();
        IsolatedState::TearDown();
    }
    std::vector<std::string> Taken()
    {
        std::vector<std::string> lines = journal->lines();
        journal->clear();
        return lines;
    }

    std::shared_ptr<vontel::ScriptedRegister> reg = std::make_shared<vontel::ScriptedRegister>();
    std::shared_ptr<vontel::MemoryJournal> journal = std::make_shared<vontel::MemoryJournal>();
    std::unique_ptr<TDriver> drv;
};

} // namespace quorbin::testing
