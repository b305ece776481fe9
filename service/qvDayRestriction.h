#pragma once

#include "service/qvRestriction.h"

#include <vector>

// Allows the weekdays whose entry is true, Sunday first, in local time.
class qvDayRestriction : public qvRestriction {
public:
    explicit qvDayRestriction(const std::vector<bool>& days);
    bool isAllowed(const wxDateTime& now) const override;

private:
    std::vector<bool> days;
};
