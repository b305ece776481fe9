// The wizard over a recorder of many channels: for each count, a scratch station of that many
// sub-folders named by its logger.ini, and the time from creating the wizard until its page of
// folders is shown and painted, as a user reaches it. Runs under an X server of its own. Compare
// with bench_editor_dialog, which opens the editor on as many monitors.
// Usage: bench_wizard_folders [folders...]   (default: 1000 5000 20000)

#include "bench/guiBench.h"
#include "platform/narrowLocale.h"
#include "tests/fixtures/xvfbDisplay.h"
#include "wizard/directoriesPage.h"
#include "wizard/qvConfigWizard.h"
#include "wizard/qvConfigWizardApp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>
#include <wx/app.h>
#include <wx/log.h>

namespace {

// A QV_ROOT whose logger.ini names a station of `folders` channels.
std::string station(const std::string& scratch, int folders) {
    const std::string root = scratch + "/" + std::to_string(folders);
    const std::string recordings = root + "/recordings";
    mkdir(root.c_str(), 0755);
    mkdir((root + "/etc").c_str(), 0755);
    mkdir(recordings.c_str(), 0755);
    for (int i = 1; i <= folders; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/channel-%05d", i);
        mkdir((recordings + name).c_str(), 0755);
    }
    std::ofstream(root + "/etc/logger.ini") << "[storage paths]\nLocalPath=" << recordings << "\n";
    return root;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Creates the wizard as the program does and moves to the page of folders; gives the time until
// it is painted.
double showFolders(std::size_t& rows) {
    auto start = clock_type::now();
    auto* wizard = new qvConfigWizard;
    wxWizardPage* page = wizard->getFirstPage()->GetNext()->GetNext();
    wizard->ShowPage(page, true);
    wizard->Show();
    pump();
    wizard->Update();
    double shown = millisecondsSince(start);
    rows = dynamic_cast<directoriesPage*>(page)->channels().size();
    wizard->Destroy();
    pump();
    return shown;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(qvConfigWizardApp);

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) {
        counts = {1000, 5000, 20000};
    }
    initNarrowLocale();
    xvfbDisplay display;
    if (display.name().empty()) {
        return 2;
    }
    useOwnDisplayOnly();
    char scratchName[] = "/tmp/bench_wizard_folders.XXXXXX";
    if (mkdtemp(scratchName) == nullptr || !wxEntryStart(argc, argv)) {
        return 2;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The first wizard of the process also pays for the toolkit's one-time loading.
    setenv("QV_ROOT", station(scratchName, 1).c_str(), 1);
    std::size_t rows = 0;
    showFolders(rows);
    for (int folders : counts) {
        setenv("QV_ROOT", station(scratchName, folders).c_str(), 1);
        double shown = showFolders(rows);
        std::printf("%d folders: page of folders shown with %zu rows in %.1f ms; peak memory "
                    "%.1f MB\n",
                    folders, rows, shown, peakKilobytes() / 1024.0);
        std::fflush(stdout);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::system(("rm -rf '" + std::string(scratchName) + "'").c_str());
    return 0;
}
