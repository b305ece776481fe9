// Opening the configuration editor on the schema that ships with the programs over a configuration
// of many monitors, and one change of selection between two monitor panels. Runs under an X server
// of its own. Then, for each further count, opening the editor on that many monitors and its
// "Copy selected data to..." dialog for the first of them, which lists them all.
// Usage: bench_editor_dialog [monitors] [selection changes] [copy-to count...]

#include "bench/guiBench.h"
#include "platform/narrowLocale.h"
#include "tests/fixtures/xvfbDisplay.h"
#include "xmlconfig/editor/dataDistributionDialog.h"
#include "xmlconfig/editor/treeItemData.h"
#include "xmlconfig/editor/xmlConfiguratorDialog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/sstream.h>

namespace {

std::string configuration(int monitors) {
    std::string text = R"(<qv-config sysid="bench" recipient="a@example.org" )"
                       R"(sender="b@example.org" server="localhost" port="25">)";
    for (int i = 1; i <= monitors; ++i) {
        text += R"(<monitor name="Monitor )" + std::to_string(i) +
                R"(" dir="/tmp" enable_monitoring="true" check_silence="true" )"
                R"(silence_interval="60" check_writable="true" ok_reports="true" error_log="true" )"
                R"(error_email="true"><time-restriction from_hour="8" from_minute="0" )"
                R"(to_hour="18" to_minute="0"/></monitor>)";
    }
    return text + "</qv-config>";
}

// Opens the editor as the program does and gives the time until it shows its root panel (and,
// when asked, the time its construction took).
double openEditor(wxXmlDocument& schema, wxXmlDocument& config, xmlConfiguratorDialog*& dialog,
                  double* constructed = nullptr) {
    auto start = clock_type::now();
    dialog = new xmlConfiguratorDialog(schema.GetRoot(), &config, nullptr, nullptr);
    if (constructed != nullptr) {
        *constructed = millisecondsSince(start);
    }
    dialog->CentreOnScreen(wxBOTH);
    dialog->Show();
    pump(); // the first idle time selects the root and shows its panel
    dialog->Update();
    return millisecondsSince(start);
}

// Opening the copy-to dialog for the first monitor, as its "Copy to..." does: the candidates
// collected, the dialog made, shown and painted.
void benchCopyTo(wxXmlDocument& schema, int monitors) {
    wxXmlDocument config;
    wxStringInputStream in(configuration(monitors));
    if (!config.Load(in)) {
        std::fprintf(stderr, "cannot load the configuration\n");
        return;
    }
    xmlConfiguratorDialog* dialog = nullptr;
    double editor = openEditor(schema, config, dialog);
    wxTreeCtrl* tree = dialog->configurationTree();
    wxTreeItemIdValue cookie;
    wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
    auto* data = static_cast<xmlTreeItemData*>(tree->GetItemData(first));

    auto start = clock_type::now();
    std::vector<wxTreeItemId> candidates;
    dialog->collectCandidates(candidates, tree->GetRootItem(), data->definition);
    auto* chooser =
        new dataDistributionDialog(dialog, data->element, data->definition, tree, candidates);
    chooser->Show();
    pump();
    chooser->Update();
    double copyTo = millisecondsSince(start);
    std::printf("copy-to over %d monitors: editor opened in %.1f ms, copy-to dialog with %zu "
                "candidates in %.1f ms\n",
                monitors, editor, candidates.size(), copyTo);
    chooser->Destroy();
    dialog->Destroy();
    pump();
}

class benchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(benchApp);

int main(int argc, char** argv) {
    int monitors = argc > 1 ? std::atoi(argv[1]) : 500;
    int changes = argc > 2 ? std::atoi(argv[2]) : 40;
    initNarrowLocale();
    xvfbDisplay display;
    if (display.name().empty()) {
        return 2;
    }
    useOwnDisplayOnly();
    if (!wxEntryStart(argc, argv)) {
        return 2;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    std::printf("monitors: %d\n", monitors);
    {
        wxXmlDocument schema(QV_BIN_DIR "/qv-service-config-schema.xml");
        wxXmlDocument config;
        wxStringInputStream in(configuration(monitors));
        if (!schema.IsOk() || !config.Load(in)) {
            std::fprintf(stderr, "cannot load the schema or the configuration\n");
            return 1;
        }

        // The first dialog of the process also pays for the toolkit's one-time loading (themes,
        // input methods); the second shows what opening the dialog itself costs.
        xmlConfiguratorDialog* dialog = nullptr;
        for (int opening = 1; opening <= 2; ++opening) {
            if (dialog != nullptr) {
                dialog->Destroy();
                pump();
            }
            double constructed = 0;
            double shown = openEditor(schema, config, dialog, &constructed);
            std::printf("opening %d: dialog constructed in %.1f ms, shown with the root panel in "
                        "%.1f ms\n",
                        opening, constructed, shown);
        }

        wxTreeCtrl* tree = dialog->configurationTree();
        wxTreeItemIdValue cookie;
        wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
        wxTreeItemId second = tree->GetNextSibling(first);
        tree->SelectItem(first);
        pump();
        std::vector<double> times;
        for (int i = 0; i < changes; ++i) {
            wxTreeItemId target = i % 2 == 0 ? second : first;
            auto change = clock_type::now();
            tree->SelectItem(target); // validates and stores one panel, builds the other
            dialog->Update();         // and paints it
            times.push_back(millisecondsSince(change));
            if (tree->GetSelection() != target) {
                std::fprintf(stderr, "the selection did not move\n");
                return 1;
            }
            pump();
        }
        std::sort(times.begin(), times.end());
        std::printf("selection change between two monitor panels (%d changes): median %.1f ms, "
                    "max %.1f ms\n",
                    changes, times[times.size() / 2], times.back());
        dialog->Destroy();
        pump();
        for (int i = 3; i < argc; ++i) {
            benchCopyTo(schema, std::atoi(argv[i]));
        }
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
