/*
 * Limits number edits to digits and dots and reads their texts as decimal integers, raising
 * through RaiseNotAnInteger when a text fails.
 */
#include "NumberKeys.h"

#include "TDriver.h"
#include "Value.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <limits>

namespace quorbin {

void AcceptNumberKeys(QLineEdit* edit)
{
    // The edit is the parent of the validator and so owns it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
}

std::int64_t Int64OfText(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ') ++start;
    const QString number = text.mid(start);
    // Leading blanks were skipped above, but an empty rest or trailing whitespace fails: " 12"
    // gives 12, while "12 " and "" raise.
    bool ok = !number.isEmpty() && !number.back().isSpace();
    const qint64 value = ok ? number.toLongLong(&ok) : 0;
    if (!ok) RaiseNotAnInteger(text.toStdString());
    return value;
}

std::int32_t IntOfText(const QString& text)
{
    const std::int64_t value = Int64OfText(text);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        RaiseNotAnInteger(text.toStdString());
    return static_cast<std::int32_t>(value);
}

} // namespace quorbin
