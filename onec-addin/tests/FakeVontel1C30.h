/*
 * A test double for the vontel::IVontel1C30 driver: each method appends a text of the form
 * "Name(arg, arg)" to Calls through Record and returns the shared Result flag, so one assignment
 * to Result makes every bool call fail at once. Methods with an output text fill it through Out
 * with "out of " plus that same call text, so a test can tell which call produced a given answer.
 * A few outputs are fixed whatever Result is: revision 3004, last error 7, line length 48, marking
 * status 2 and demo "false". The format version setter keeps the current value and also appends it
 * to a history.
 */
#pragma once
// A driver class that records each call with its arguments and answers with fixed outputs.
#include "IVontel1C30.h"

#include <string>
#include <vector>

namespace pindrel::test {

class FakeVontel1C30 final : public vontel::IVontel1C30 {
public:
    using Text = vontel::Text;
    using Integer = vontel::Integer;

    // Entries are appended in call order and the class never clears them, so a test sees the whole
    // history of this object.
    std::vector<std::u16string> Calls; // "Name(arg, arg)"
    std::vector<Integer> FormatVersions; // every value set, in order
    // Every bool method returns this through Record, so setting it to false fails each of them,
    // while the output texts are still written.
    bool Result = true;

    // Reading the version records nothing and leaves FormatVersions alone; only the setter
    // appends.
    Integer lo_FormatVersion() const override { return FFormat; }
    void set_lo_FormatVersion(Integer value) override
    {
        FFormat = value;
        FormatVersions.push_back(value);
    }

    // The comma operator runs Record for its side effect and drops its bool, so 3004 comes back
    // even when Result is false.
    Integer GetInterfaceRevision() override { return Record(u"GetInterfaceRevision()"), 3004; }
    bool GetDescription(Text& d) override { return Out(u"GetDescription()", d); }
    // As with the revision, the description is filled and recorded but the answer is always 7,
    // whatever Result holds.
    Integer GetLastError(Text& d) override { return Out(u"GetLastError()", d), 7; }
    bool GetParameters(Text& t) override { return Out(u"GetParameters()", t); }
    bool SetParameter(const Text& n, const Text& v) override { return Record(u"SetParameter(" + n + u", " + v + u")"); }
    bool Open(Text& id) override { return Out(u"Open()", id); }
    bool Close(const Text& id) override { return Record(u"Close(" + id + u")"); }
    bool DeviceTest(Text& d, Text& demo) override
    {
        // The demo flag is set before recording, so it is "false" even on a refused call.
        demo = u"false";
        return Out(u"DeviceTest()", d);
    }
    bool GetAdditionalActions(Text& t) override { return Out(u"GetAdditionalActions()", t); }
    bool DoAdditionalAction(const Text& a) override { return Record(u"DoAdditionalAction(" + a + u")"); }
    bool GetDataKKT(const Text& id, Text& t) override { return Out(u"GetDataKKT(" + id + u")", t); }
    bool OperationFN(const Text& id, Integer type, const Text& p) override
    {
        // The integer type is written in decimal through Num, so OperationFN("d", 2, "p") records
        // "OperationFN(d, 2, p)".
        return Record(u"OperationFN(" + id + u", " + Num(type) + u", " + p + u")");
    }
    bool OpenShift(const Text& id, const Text& in, Text& out) override
    {
        return Out(u"OpenShift(" + id + u", " + in + u")", out);
    }
    bool CloseShift(const Text& id, const Text& in, Text& out) override
    {
        return Out(u"CloseShift(" + id + u", " + in + u")", out);
    }
    bool ProcessCheck(const Text& id, bool e, const Text& p, Text& out) override
    {
        // The bool argument is spelled out, giving for example "ProcessCheck(d, false, p)".
        return Out(u"ProcessCheck(" + id + u", " + (e ? u"true" : u"false") + u", " + p + u")", out);
    }
    bool ProcessCorrectionCheck(const Text& id, const Text& p, Text& out) override
    {
        return Out(u"ProcessCorrectionCheck(" + id + u", " + p + u")", out);
    }
    bool PrintTextDocument(const Text& id, const Text& p) override
    {
        return Record(u"PrintTextDocument(" + id + u", " + p + u")");
    }
    bool CashInOutcome(const Text& id, const Text& in, double amount) override
    {
        // The amount is recorded in hundredths, truncated toward zero by the cast: 5.5 records 550
        // and 1.239 records 123.
        return Record(u"CashInOutcome(" + id + u", " + in + u", " + Num(static_cast<Integer>(amount * 100)) + u")");
    }
    bool PrintXReport(const Text& id, const Text& in) override { return Record(u"PrintXReport(" + id + u", " + in + u")"); }
    bool PrintCheckCopy(const Text& id, const Text& n) override
    {
        return Record(u"PrintCheckCopy(" + id + u", " + n + u")");
    }
    bool GetCurrentStatus(const Text& id, const Text& in, Text& out) override
    {
        return Out(u"GetCurrentStatus(" + id + u", " + in + u")", out);
    }
    bool ReportCurrentStatusOfSettlements(const Text& id, const Text& in, Text& out) override
    {
        return Out(u"ReportCurrentStatusOfSettlements(" + id + u", " + in + u")", out);
    }
    bool OpenCashDrawer(const Text& id) override { return Record(u"OpenCashDrawer(" + id + u")"); }
    bool GetLineLength(const Text& id, Integer& length) override
    {
        // The length is written before recording, so the caller gets 48 even when Result is false.
        length = 48;
        return Record(u"GetLineLength(" + id + u")");
    }
    bool OpenSessionRegistrationKM(const Text& id) override { return Record(u"OpenSessionRegistrationKM(" + id + u")"); }
    bool CloseSessionRegistrationKM(const Text& id) override
    {
        return Record(u"CloseSessionRegistrationKM(" + id + u")");
    }
    bool RequestKM(const Text& id, const Text& r, Text& out) override
    {
        return Out(u"RequestKM(" + id + u", " + r + u")", out);
    }
    bool GetProcessingKMResult(const Text& id, Text& out, Integer& status) override
    {
        // The status is set to 2 before the call is recorded and whatever Result holds.
        status = 2;
        return Out(u"GetProcessingKMResult(" + id + u")", out);
    }
    bool ConfirmKM(const Text& id, const Text& guid, Integer type) override
    {
        return Record(u"ConfirmKM(" + id + u", " + guid + u", " + Num(type) + u")");
    }

private:
    // std::to_string yields only ASCII digits and a minus sign, so widening each char into a
    // UTF-16 unit gives the same text.
    static Text Num(Integer v)
    {
        const std::string s = std::to_string(v);
        return Text(s.begin(), s.end());
    }
    bool Record(const Text& call)
    {
        Calls.push_back(call);
        return Result;
    }
    // Out texts name the call they answer: "out of Open()".
    bool Out(const Text& call, Text& out)
    {
        // The output is written before recording, so even a failing call leaves "out of " plus its
        // call text in the output.
        out = u"out of " + call;
        return Record(call);
    }

    // Starts at 0 until the setter runs; FormatVersions stays empty until then.
    Integer FFormat = 0;
};

} // namespace pindrel::test
