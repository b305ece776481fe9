#pragma once

#include "wizard/actionPage.h"
#include "wizard/channelList.h"

#include <list>
#include <string>
#include <vector>
#include <wx/wizard.h>

class wxDataViewCtrl;
class wxDataViewEvent;
class wxStaticText;
class wxTextCtrl;
class wxXmlNode;

// The directories to watch. The root of the recordings comes from the recorder's logger.ini or
// from the user's choice; it is either one channel (its sub-directories carry names of eight
// digits, or it has none) or a directory of channels, one per sub-directory, offered together
// with the root itself. The rows are a list that makes only the rows it shows, so that a root of
// thousands of channels shows at once.
class directoriesPage : public wxWizardPageSimple, public actionPage {
public:
    explicit directoriesPage(wxWizard* parent);

    // The root, as the bytes of its path (a folder is named by its bytes, whatever text they
    // would decode to): shows it and rebuilds the rows.
    void setRoot(const std::string& path);
    const std::string& root() const { return rootBytes; }

    // Rebuilds every row from the root: all ticked, all with 60 minutes, but for folders that the
    // configuration cannot name, which are never ticked.
    void refreshChannels();

    // Ends the typing of minutes under way, if any, as Enter does.
    void finishTyping();

    // Every ticked row needs a whole number of minutes from 1 on; the first that has not is shown
    // in an "Error" box and keeps the wizard on the page.
    bool action() override;

    // Appends one "monitor" element per ticked row with valid minutes, in row order.
    void writeConfiguration(wxXmlNode* root) const;

    // Why the configuration would watch nothing: no folder is listed, or none of the listed
    // folders is ticked and can be named; empty when it watches a folder.
    wxString whyNothingIsWatched() const;

    // The rows in order, and a change of one as a click or a key in the list makes it; false for
    // a row that cannot be changed.
    const std::vector<channelRow>& channels() const { return rows->rows(); }
    bool tick(std::size_t row, bool ticked);
    bool setMinutes(std::size_t row, const wxString& minutes);

    // What pointing at a row shows: why it cannot be named; or the whole path of a label too long
    // for its place, and what the marks in it stand for. Empty for a row shown whole.
    wxString rowToolTip(std::size_t row) const;

    wxTextCtrl* rootPath;
    // Says in words that some folders are greyed out and why; hidden while none is.
    wxStaticText* unnameableNotice;
    wxDataViewCtrl* channelView;
    // Below the list, the note of the selected row (see channelRow::note); empty for a row
    // without one, hidden while no row has one.
    wxStaticText* rowNote;
    // Instead of the list while no folder is listed: why.
    wxStaticText* emptyNotice;
    std::list<std::string> subdirectories;

private:
    void onChooseDirectory(wxCommandEvent& event);
    void onLeaving(wxWizardEvent& event);
    void onListFocus(wxFocusEvent& event);
    void onListKey(wxKeyEvent& event);
    void onListMotion(wxMouseEvent& event);
    void onListSize(wxSizeEvent& event);
    void onRowSelected(wxDataViewEvent& event);
    void onWizardShown(wxShowEvent& event);
    // Fits the wizard around its pages again, within the screen's work area.
    void fitWizard();
    channelRow rowOf(const wxString& label, const std::string& dir) const;
    void showUnnameableCount();
    wxString whyNoFolderIsListed() const;
    // Tells screen readers what the rows show beyond their texts and ticks.
    void describeRows();
    void showRowNote();
    // Gives the note below the list its width and the height of the longest note.
    void fitRowNote();
    // Gives the label column the room the minutes leave it, within the screen's work area.
    void fitColumns();
    int labelColumnWidth() const;
    // What the list shows beside its labels: the tick, the minutes, the scroll bar and the frame.
    int besideLabels() const;
    void setLabelWidth(int width);

    std::string rootBytes;
    channelList* rows;
    wxSizer* headings;
    wxStaticText* channelHeading;
    // The widths of the label and minutes columns, which the toolkit gives only once the list is
    // shown.
    int labelWidth = 0;
    int minutesWidth = 0;
    int noteWidth = 0;
    // Why logger.ini named no root, as the end of a sentence; empty when it named one.
    wxString noRootReason;
    // The row whose tooltip is set; -1 for none.
    long pointedRow = -1;

    wxDECLARE_EVENT_TABLE();
};
