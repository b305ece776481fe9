/*
 * Looks up the local weekday in a seven-entry table, absent days padded as disallowed.
 */
#include "service/qvDayRestriction.h"

#include <wx/datetime.h>

qvDayRestriction::qvDayRestriction(const std::vector<bool>& d) : days(d) {
    days.resize(7, false);
}

bool qvDayRestriction::isAllowed(const wxDateTime& now) const {
    return days[now.GetWeekDay(wxDateTime::Local)];
}
