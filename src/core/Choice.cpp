/*
 * Parses the number from the stored member, because the parameter has been moved from.
 */
#include "core/Choice.h"

#include "core/NumberFormat.h"

#include <utility>

namespace QV {

Choice::Choice(QString text, int index)
    : text(std::move(text)), index(index), number(ParseWholeNumber(this->text))
{
}

} // namespace QV
