#include "wizard/directoriesPage.h"

#include "support/gtk/screenReaderNames.h"
#include "support/utf8Text.h"
#include "wizard/cellEditing.h"
#include "wizard/loggerIni.h"
#include "wizard/pageLayout.h"
#include "wizard/subdirectoryListing.h"
#include "wizard/toolTipText.h"
#include "xmlconfig/editor/folderDialogBytes.h"
#include "xmlconfig/editor/folderNaming.h"
#include "xmlconfig/editor/screenRoom.h"
#include "xmlconfig/wholeNumber.h"
#include "xmlconfig/xmlElement.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/regex.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

namespace {

const int chooseButtonId = 1;

// The border around a text of the page.
const int pageBorder = 5;
// What a cell of the list adds to its text on either side.
const int cellPadding = 8;
// The list's frame, on either side.
const int listFrame = 2;
// The narrowest the labels may become on a small screen.
const int narrowestLabels = 120;
// The rows the list shows at least.
const int shownRows = 7;
// The widest line, in characters, of the notice shown instead of an empty list.
const int noticeCharacters = 60;

// Eight digits in a row anywhere in a path: the name the recorder gives its daily folders.
const wxRegEx& eightDigitsPattern() {
    static const wxRegEx pattern("[0-9]{8}");
    return pattern;
}

// Whether the row is written, with the minutes it is written with.
bool validMinutes(const channelRow& row, long& minutes) {
    return readWholeInt32(row.minutes, minutes) && minutes >= 1;
}

bool written(const channelRow& row) {
    long minutes;
    return row.ticked && validMinutes(row, minutes);
}

bool isUnnameable(const channelRow& row) {
    return !row.unnameable.empty();
}

wxString folders(std::size_t count) {
    return wxString::Format(count == 1 ? "%zu folder" : "%zu folders", count);
}

} // namespace

wxBEGIN_EVENT_TABLE(directoriesPage, wxWizardPageSimple)
    EVT_BUTTON(chooseButtonId, directoriesPage::onChooseDirectory)
wxEND_EVENT_TABLE()

directoriesPage::directoriesPage(wxWizard* parent)
    : wxWizardPageSimple(parent, nullptr, nullptr, wizardBitmap()) {
    auto* box = new wxBoxSizer(wxVERTICAL);
    addPageText(this, box, "Please specify the channels to monitor.");

    auto* rootRow = new wxFlexGridSizer(2, 0, 0);
    // The root's field takes the page's width, so that a whole path can be read in it.
    rootRow->AddGrowableCol(0, 1);
    rootPath = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_READONLY, wxDefaultValidator, "text");
    rootRow->Add(rootPath, 1, wxALL | wxEXPAND, 5);
    // No label stands beside the field; its tooltip, the whole path, is what it holds.
    setScreenReaderName(rootPath, "Folder of the recordings");
    rootRow->Add(new wxButton(this, chooseButtonId, "Choose...", wxDefaultPosition, wxDefaultSize,
                              0, wxDefaultValidator, "button"),
                 0, wxALL, 5);
    box->Add(rootRow, 0, wxEXPAND, 0);
    unnameableNotice = addPageText(this, box, wxString());
    box->Hide(unnameableNotice);

    auto* panelBox = new wxBoxSizer(wxVERTICAL);
    // The headings stand above the list as texts of the page: a list's own headings would take
    // the keyboard's focus on the way into the list.
    headings = new wxBoxSizer(wxHORIZONTAL);
    channelHeading = new wxStaticText(this, wxID_ANY, "Monitor channel:");
    const wxString minutesHeading = "Max inactivity, minutes:";
    panelBox->Add(headings, 0, wxEXPAND, 0);
    channelView = new wxDataViewCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxDV_SINGLE | wxDV_NO_HEADER, wxDefaultValidator, "panel");
    rows = new channelList;
    channelView->AssociateModel(rows);
    rows->DecRef(); // the list holds it
    // The list shows no headings of its own, but a screen reader takes the columns' titles for
    // them: the page's headings.
    channelView->AppendToggleColumn("Monitor", channelList::tickColumn, wxDATAVIEW_CELL_ACTIVATABLE,
                                    wxDVC_TOGGLE_DEFAULT_WIDTH, wxALIGN_CENTER, 0);
    // However long the name, the row keeps the minutes in sight: the label gives up its middle,
    // and the whole path is the tooltip.
    auto* labels = new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT);
    labels->EnableEllipsize(wxELLIPSIZE_MIDDLE);
    channelView->AppendColumn(new wxDataViewColumn(spokenLabel(channelHeading->GetLabel()), labels,
                                                   channelList::labelColumn, narrowestLabels,
                                                   wxALIGN_LEFT, 0));
    minutesWidth = GetTextExtent(minutesHeading).x + 2 * cellPadding;
    wxDataViewColumn* minutes =
        channelView->AppendTextColumn(spokenLabel(minutesHeading), channelList::minutesColumn,
                                      wxDATAVIEW_CELL_EDITABLE, minutesWidth, wxALIGN_LEFT, 0);
    keepTypedText(*minutes->GetRenderer());
    nameTypingFields(*minutes->GetRenderer(), spokenLabel(minutesHeading));
    headings->AddSpacer(wxDVC_TOGGLE_DEFAULT_WIDTH + listFrame);
    headings->Add(channelHeading, 0, 0, 0);
    headings->Add(new wxStaticText(this, wxID_ANY, minutesHeading), 0, 0, 0);
    channelView->Bind(wxEVT_KEY_DOWN, &directoriesPage::onListKey, this);
    channelView->Bind(wxEVT_MOTION, &directoriesPage::onListMotion, this);
    channelView->Bind(wxEVT_SIZE, &directoriesPage::onListSize, this);
    channelView->Bind(wxEVT_SET_FOCUS, &directoriesPage::onListFocus, this);
    channelView->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &directoriesPage::onRowSelected, this);
    // Where the list would be when there is none, why there is none.
    emptyNotice = new wxStaticText(this, wxID_ANY, wxString());
    panelBox->Add(emptyNotice, 0, wxALL, pageBorder);
    panelBox->Add(channelView, 1, wxEXPAND, 0);
    // What the selected row cannot show itself, for the keyboard: the mouse has the tooltip.
    rowNote = new wxStaticText(this, wxID_ANY, wxString());
    panelBox->Add(rowNote, 0, wxALL, pageBorder);
    box->Add(panelBox, 1, wxEXPAND, 0);
    SetSizer(box);
    parent->Bind(wxEVT_SHOW, &directoriesPage::onWizardShown, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &directoriesPage::onLeaving, this);

    loggerIni settings;
    const std::string localPath = settings.localPath();
    if (localPath.empty()) {
        noRootReason = "the recorder's settings file " + readablePath(loggerIni::loggerIniPath()) +
                       " names none, as " + toWide(settings.whyNoLocalPath());
    }
    setRoot(localPath);
    box->SetSizeHints(this);
}

void directoriesPage::setRoot(const std::string& path) {
    rootBytes = path;
    const wxString shown = readablePath(rootBytes);
    rootPath->SetValue(shown);
    // The field shows as much of a long root as fits; its tooltip shows all of it.
    rootPath->SetToolTip(wrappedToolTip(*rootPath, shown));
    refreshChannels();
}

channelRow directoriesPage::rowOf(const wxString& label, const std::string& dir) const {
    channelRow row;
    row.label = label;
    row.name = dir.substr(dir.rfind('/') + 1);
    row.dir = dir;
    row.unnameable = whyUnnameable(dir, rootBytes);
    row.ticked = row.unnameable.empty();
    row.note = row.unnameable.empty() ? markMeanings(dir) : row.unnameable;
    return row;
}

void directoriesPage::refreshChannels() {
    std::vector<channelRow> found;
    subdirectories.clear();
    if (!rootBytes.empty()) {
        // A root that is missing or cannot be read lists nothing: the root is then a single
        // channel.
        subdirectories = listSubdirectories(rootBytes);
        // The listing comes in the file system's own order; rows come by name.
        subdirectories.sort();

        bool singleChannel = true;
        for (const std::string& path : subdirectories) {
            singleChannel = singleChannel && eightDigitsPattern().Matches(readablePath(path));
        }
        const wxString rootText = readablePath(rootBytes);
        if (singleChannel) {
            found.push_back(rowOf(rootText + " (single channel)", rootBytes));
        } else {
            found.reserve(subdirectories.size() + 1);
            found.push_back(rowOf(rootText + " (all channels)", rootBytes));
            const std::size_t below =
                rootBytes.back() == '/' ? rootBytes.size() : rootBytes.size() + 1;
            for (const std::string& path : subdirectories) {
                found.push_back(rowOf(readablePath(path.substr(below)), path));
            }
        }
    }
    rows->assign(std::move(found));
    describeRows();
    pointedRow = -1;
    channelView->UnsetToolTip();
    // Without a root the panel stays empty: not even the headings are shown, but why.
    GetSizer()->Show(channelView, !rootBytes.empty(), true);
    GetSizer()->Show(headings, !rootBytes.empty(), true);
    emptyNotice->SetLabel(rootBytes.empty() ? wrappedText(*this, whyNoFolderIsListed(),
                                                          noticeCharacters * GetCharWidth())
                                            : wxString());
    GetSizer()->Show(emptyNotice, rootBytes.empty(), true);
    showUnnameableCount();
    fitColumns();

    // The wizard took the width its pages needed when it was first shown; a root chosen since
    // may need more, and without it the minutes would be out of sight, so the wizard fits its
    // pages again.
    if (GetParent()->IsShown()) {
        fitWizard();
    }
}

wxString directoriesPage::whyNoFolderIsListed() const {
    return "No folder is listed: " + noRootReason +
           ". The recorder names the folder of its recordings there, by the key LocalPath of the "
           "section [storage paths]. Choose that folder with \"Choose...\".";
}

void directoriesPage::describeRows() {
    // A screen reader hears each tick as the channel it ticks, a row's note as its description,
    // wherever it stands in the row, and a greyed row as unusable in each of its cells.
    for (std::size_t i = 0; i < channels().size(); ++i) {
        const channelRow& row = channels()[i];
        const auto index = static_cast<unsigned>(i);
        const bool usable = row.unnameable.empty();
        setScreenReaderCell(channelView, index, channelList::tickColumn, row.label, row.note,
                            usable);
        if (!row.note.empty()) {
            setScreenReaderCell(channelView, index, channelList::labelColumn, wxString(), row.note,
                                usable);
            setScreenReaderCell(channelView, index, channelList::minutesColumn, wxString(),
                                row.note, usable);
        }
    }
}

void directoriesPage::onRowSelected(wxDataViewEvent& event) {
    showRowNote();
    event.Skip();
}

void directoriesPage::showRowNote() {
    const wxDataViewItem current = channelView->GetCurrentItem();
    const wxString note = current.IsOk() ? channels()[rows->GetRow(current)].note : wxString();
    const wxString wrapped = wrappedText(*this, note, noteWidth);
    if (wrapped != rowNote->GetLabel()) {
        rowNote->SetLabel(wrapped);
        GetSizer()->Layout();
    }
}

void directoriesPage::fitRowNote() {
    const auto longest = std::max_element(
        channels().begin(), channels().end(),
        [](const channelRow& a, const channelRow& b) { return a.note.length() < b.note.length(); });
    const bool noted = longest != channels().end() && !longest->note.empty();
    GetSizer()->Show(rowNote, noted, true);
    rowNote->SetLabel(wxString());
    if (!noted) {
        return;
    }
    // The note is as wide as the list, and as high as the longest note with a line to spare for
    // a shorter one that breaks once more: the page keeps its size as the selection moves.
    noteWidth = channelView->GetMinSize().x - 2 * pageBorder;
    rowNote->SetLabel(wrappedText(*this, longest->note, noteWidth) + "\n ");
    rowNote->SetMinSize(wxSize(noteWidth, rowNote->GetBestSize().y));
    rowNote->SetLabel(wxString());
    showRowNote();
}

void directoriesPage::onWizardShown(wxShowEvent& event) {
    event.Skip();
    if (event.IsShown()) {
        fitWizard();
    }
}

void directoriesPage::fitWizard() {
    wxWindow* wizard = GetParent();
    wizard->GetSizer()->SetSizeHints(wizard);
    // What the wizard puts beside its pages is known only now: where it needs more than the
    // screen has, the labels give it up.
    const int excess = wizard->GetClientSize().x - roomOnScreen(wizard).x;
    if (excess > 0) {
        const wxSize list = channelView->GetMinSize();
        channelView->SetMinSize(
            wxSize(std::max(list.x - excess, besideLabels() + narrowestLabels), list.y));
        fitRowNote();
        GetSizer()->Layout();
        wizard->GetSizer()->SetSizeHints(wizard);
    }
    // A wizard that grew past the screen's edge moves back onto it.
    const int screen = wxDisplay::GetFromWindow(wizard);
    const wxRect area = wxDisplay(screen == wxNOT_FOUND ? 0u : screen).GetClientArea();
    const wxRect now = wizard->GetScreenRect();
    if (!area.Contains(now)) {
        wizard->Move(std::max(area.x, std::min(now.x, area.GetRight() + 1 - now.width)),
                     std::max(area.y, std::min(now.y, area.GetBottom() + 1 - now.height)));
    }
}

void directoriesPage::showUnnameableCount() {
    const std::size_t greyed = std::count_if(channels().begin(), channels().end(), isUnnameable);
    if (greyed == 1) {
        unnameableNotice->SetLabel(
            "1 folder is greyed out and will not be watched: the configuration\ncannot name it, "
            "as its path is not valid UTF-8 text or holds a\ncharacter that an XML file cannot "
            "carry. Select or point at its row to see why.");
    } else if (greyed > 1) {
        unnameableNotice->SetLabel(
            folders(greyed) +
            " are greyed out and will not be watched: the configuration\ncannot name them, as "
            "their paths are not valid UTF-8 text or hold a\ncharacter that an XML file cannot "
            "carry. Select or point at a row to see why.");
    }
    GetSizer()->Show(unnameableNotice, greyed > 0);
    Layout();
}

int directoriesPage::besideLabels() const {
    return wxDVC_TOGGLE_DEFAULT_WIDTH + minutesWidth +
           wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, channelView) + 2 * listFrame;
}

int directoriesPage::labelColumnWidth() const {
    // The longest label is measured once: measuring every row would take as long as the rows
    // the page avoids making.
    std::size_t longest = 0;
    for (std::size_t i = 1; i < channels().size(); ++i) {
        if (channels()[i].label.length() > channels()[longest].label.length()) {
            longest = i;
        }
    }
    const int wanted =
        channels().empty() ? 0 : GetTextExtent(channels()[longest].label).x + 2 * cellPadding;
    // Beside the labels: the wizard's picture and borders (about 40 pixels: a first guess, which
    // fitWizard corrects once the wizard is shown), the tick, the minutes and the scroll bar.
    const int room = roomOnScreen(GetParent()).x - wizardBitmap().GetWidth() - 40 - besideLabels();
    return std::max(std::min(wanted, room), narrowestLabels);
}

void directoriesPage::fitColumns() {
    const int others = besideLabels();
    const int rowHeight = GetCharHeight() + cellPadding;
    const int labels = labelColumnWidth();
    channelView->SetMinSize(wxSize(others + labels, (shownRows + 1) * rowHeight));
    // Until the list is laid out in its place.
    setLabelWidth(labels);
    fitRowNote();
    GetSizer()->Layout();
}

void directoriesPage::onListSize(wxSizeEvent& event) {
    // The labels take what the tick and the minutes leave.
    const int room =
        channelView->GetClientSize().x - 2 * listFrame - wxDVC_TOGGLE_DEFAULT_WIDTH - minutesWidth;
    setLabelWidth(std::max(room, narrowestLabels));
    event.Skip();
}

void directoriesPage::setLabelWidth(int width) {
    labelWidth = width;
    channelView->GetColumn(channelList::labelColumn)->SetWidth(width);
    channelHeading->SetMinSize(wxSize(width, -1));
    headings->Layout();
}

bool directoriesPage::tick(std::size_t row, bool ticked) {
    return rows->ChangeValue(wxVariant(ticked), rows->GetItem(static_cast<unsigned>(row)),
                             channelList::tickColumn);
}

bool directoriesPage::setMinutes(std::size_t row, const wxString& minutes) {
    return rows->ChangeValue(wxVariant(minutes), rows->GetItem(static_cast<unsigned>(row)),
                             channelList::minutesColumn);
}

void directoriesPage::onListFocus(wxFocusEvent& event) {
    // Keys act on the current row from the start, as they did on the first check box.
    if (!channelView->GetCurrentItem().IsOk() && !channels().empty()) {
        channelView->SetCurrentItem(rows->GetItem(0));
        showRowNote();
    }
    event.Skip();
}

void directoriesPage::onListKey(wxKeyEvent& event) {
    const wxDataViewItem current = channelView->GetCurrentItem();
    if (!current.IsOk() || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    const unsigned row = rows->GetRow(current);
    switch (event.GetKeyCode()) {
    case WXK_SPACE:
        // Wherever the row's focus is, as the check box of its row did.
        tick(row, !channels()[row].ticked);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_F2:
        if (channels()[row].unnameable.empty()) {
            editCell(*channelView, current, *channelView->GetColumn(channelList::minutesColumn));
        }
        return;
    default:
        event.Skip();
    }
}

wxString directoriesPage::rowToolTip(std::size_t row) const {
    const channelRow& shown = channels()[row];
    if (!shown.unnameable.empty()) {
        return shown.unnameable;
    }
    const wxString whole = channelView->GetTextExtent(shown.label).x + 2 * cellPadding > labelWidth
                               ? readablePath(shown.dir)
                               : wxString();
    return whole.empty() || shown.note.empty() ? whole + shown.note : whole + "\n" + shown.note;
}

void directoriesPage::onListMotion(wxMouseEvent& event) {
    event.Skip();
    wxDataViewItem item;
    wxDataViewColumn* column = nullptr;
    channelView->HitTest(channelView->ScreenToClient(wxGetMousePosition()), item, column);
    const long row = item.IsOk() ? static_cast<long>(rows->GetRow(item)) : -1;
    if (row == pointedRow) {
        return;
    }
    pointedRow = row;
    const wxString tip = row < 0 ? wxString() : rowToolTip(static_cast<std::size_t>(row));
    if (tip.empty()) {
        channelView->UnsetToolTip();
    } else {
        channelView->SetToolTip(wrappedToolTip(*channelView, tip));
    }
}

void directoriesPage::onChooseDirectory(wxCommandEvent&) {
    wxDirDialog dialog(this, "Select the directory to monitor for recordings", rootPath->GetValue(),
                       wxDD_DIR_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    if (!isUtf8(rootBytes)) {
        selectFolderBytes(dialog, rootBytes);
    }
    if (dialog.ShowModal() == wxID_OK) {
        setRoot(chosenFolderBytes(dialog));
    }
}

void directoriesPage::finishTyping() {
    ::finishTyping(*channelView->GetColumn(channelList::minutesColumn)->GetRenderer());
}

void directoriesPage::onLeaving(wxWizardEvent& event) {
    // A key that presses Next or Back leaves the page without taking the focus from the minutes
    // being typed.
    finishTyping();
    event.Skip();
}

bool directoriesPage::action() {
    finishTyping();
    for (std::size_t i = 0; i < channels().size(); ++i) {
        const channelRow& row = channels()[i];
        long minutes;
        if (row.ticked && !validMinutes(row, minutes)) {
            wxMessageBox(
                wxString::Format("Invalid value \"%s\" for maximum silence interval of line %s.",
                                 row.minutes, readablePath(row.name)),
                "Error", wxOK | wxCENTRE, nullptr);
            // Back to the value to mend: left on Next, the keyboard's Enter would only bring the
            // box again.
            focusCell(*channelView, rows->GetItem(static_cast<unsigned>(i)),
                      *channelView->GetColumn(channelList::minutesColumn));
            showRowNote();
            return false;
        }
    }
    return true;
}

void directoriesPage::writeConfiguration(wxXmlNode* root) const {
    for (const channelRow& row : channels()) {
        long minutes;
        if (!row.ticked || !validMinutes(row, minutes)) {
            continue;
        }
        wxString m = wxString::Format("%d", static_cast<int>(minutes));
        auto* monitor = new wxXmlNode(wxXML_ELEMENT_NODE, "monitor");
        monitor->AddAttribute("name", folderText(row.name));
        monitor->AddAttribute("dir", folderText(row.dir));
        monitor->AddAttribute("enable_monitoring", "true");
        monitor->AddAttribute("check_writable", "true");
        monitor->AddAttribute("check_silence", "true");
        monitor->AddAttribute("silence_interval", m);
        monitor->AddAttribute("error_log", "true");
        monitor->AddAttribute("log_periodically", "false");
        monitor->AddAttribute("log_period", m);
        monitor->AddAttribute("error_email", "true");
        monitor->AddAttribute("email_periodically", "false");
        monitor->AddAttribute("email_period", m);
        monitor->AddAttribute("ok_reports", "true");
        root->AddChild(monitor);
    }
}

wxString directoriesPage::whyNothingIsWatched() const {
    const std::vector<channelRow>& all = channels();
    if (rootBytes.empty()) {
        return "No folder would be watched: no folder was chosen, and " + noRootReason + ".";
    }
    if (std::any_of(all.begin(), all.end(), written)) {
        return wxString();
    }
    auto firstUnnameable = std::find_if(all.begin(), all.end(), isUnnameable);
    if (firstUnnameable == all.end()) {
        return "No folder would be watched: no folder is ticked.";
    }
    const std::size_t unnameable = std::count_if(all.begin(), all.end(), isUnnameable);
    if (unnameable == all.size()) {
        return (unnameable == 1 ? wxString("No folder would be watched. ")
                                : "No folder would be watched: the configuration cannot name any "
                                  "of the " +
                                      folders(unnameable) + ". ") +
               firstUnnameable->unnameable;
    }
    return "No folder would be watched: no folder is ticked, and the configuration cannot name " +
           folders(unnameable) + ". " + firstUnnameable->unnameable;
}
