#pragma once

// A wizard page that has something to do before the wizard moves forward from it.
class actionPage {
public:
    // Called on a forward move away from the page: true lets the move happen, false keeps the
    // wizard on the page, and the page has then told the user why.
    virtual bool action() = 0;
    virtual ~actionPage() {}
};
