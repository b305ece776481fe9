#pragma once

class wxDateTime;

// Limits when a unit tests for silence.
class qvRestriction {
public:
    virtual bool isAllowed(const wxDateTime& now) const = 0;
    virtual ~qvRestriction() {}
};
