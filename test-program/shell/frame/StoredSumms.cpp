/*
 * Reads a range of numbered sum edits into a span, turning any text that is no amount into zero
 * and reporting only the first failure.
 */
#include "StoredSumms.h"

#include "Application.h"
#include "EError.h"
#include "FieldNumbers.h"

#include <QLineEdit>
#include <QWidget>

#include <exception>
#include <string>

namespace quorbin {

void LoadStoredSumms(QWidget* form, int first, int last, std::span<common::Currency> summ)
{
    std::exception_ptr firstError;
    for (int k = first; k <= last; ++k) {
        auto* edit = form->findChild<QLineEdit*>(QStringLiteral("edtSumm%1").arg(k));
        // Edit k lands at k - first, so summ needs last - first + 1 entries; for example, edits 2
        // to 4 fill summ[0] to summ[2].
        common::Currency& value = summ[static_cast<std::size_t>(k - first)];
        try {
            value = SummOfField(edit->text(), "Summ" + std::to_string(k));
        } catch (const common::EError&) {
            // Later failures are still zeroed in their edits, but only the first error is kept for
            // the message.
            if (!firstError) firstError = std::current_exception();
            value = 0;
            edit->setText(QStringLiteral("0"));
        }
    }
    // Shown once, after every edit has been read.
    if (firstError) common::ShowException(firstError, form->parentWidget());
}

} // namespace quorbin
