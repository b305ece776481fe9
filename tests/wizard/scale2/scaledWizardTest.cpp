// The wizard where GTK draws everything twice as large (GDK_SCALE=2), as on a laptop's dense
// screen: its picture shows whole beside every page, pixel for pixel. The pictures are written as
// PNG files, into QV_SCREENSHOT_DIR when it is set (scripts/wizard_screenshots.sh), else into a
// scratch folder.

#include "tests/wizard/wizardTesting.h"
#include "wizard/wizardBitmap.xpm"

#include <cstdlib>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/statbmp.h>

namespace {

// Before main starts the toolkit, which takes it once.
const bool scaled = setenv("GDK_SCALE", "2", 1) == 0;

// How many pixels of the picture the screen shows otherwise than the picture has them, each pixel
// of the picture being a square of `scale` pixels on the screen.
int differingPixels(const wxImage& shown, const wxImage& picture, int scale) {
    int differing = 0;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const int sx = x * scale + scale / 2;
            const int sy = y * scale + scale / 2;
            const bool same = sx < shown.GetWidth() && sy < shown.GetHeight() &&
                              shown.GetRed(sx, sy) == picture.GetRed(x, y) &&
                              shown.GetGreen(sx, sy) == picture.GetGreen(x, y) &&
                              shown.GetBlue(sx, sy) == picture.GetBlue(x, y);
            differing += same ? 0 : 1;
        }
    }
    return differing;
}

} // namespace

TEST(scaledWizard, everyPageShowsThePictureWhole) {
    ASSERT_TRUE(scaled);
    scratchRoot root;
    programFolder program;
    scratchFolder scratch;
    writeStation(root);
    const std::string folder = guiTest::screenshotFolder(scratch.path());
    const wxImage picture = wxBitmap(wizardBitmap_xpm).ConvertToImage();
    ASSERT_EQ(picture.GetSize(), wxSize(164, 313));

    wizardDriver w;
    ASSERT_EQ(wxDisplay(0u).GetScaleFactor(), 2.0);
    const char* const pages[] = {"1-greeting", "2-mail-settings", "4-directories", "5-saver",
                                 "8-final"};
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(guiTest::pumpUntil([&] { return w.wizard()->IsShownOnScreen(); }));
        wxStaticBitmap* shown = nullptr;
        for (wxWindow* child : w.wizard()->GetChildren()) {
            shown = shown ? shown : dynamic_cast<wxStaticBitmap*>(child);
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(wxRect(w.wizard()->GetClientSize()).Contains(shown->GetRect()));
        const std::string png = folder + "/2x-" + page + ".png";
        ASSERT_TRUE(guiTest::saveScreenshot(*w.wizard(), png));
        EXPECT_EQ(wxImage(png, wxBITMAP_TYPE_PNG).GetSize(), w.wizard()->GetSize() * 2);
        const std::string picturePng = folder + "/2x-" + page + "-picture.png";
        ASSERT_TRUE(guiTest::saveScreenshot(wxRect(shown->GetScreenPosition(), picture.GetSize()),
                                            picturePng));
        EXPECT_EQ(differingPixels(wxImage(picturePng, wxBITMAP_TYPE_PNG), picture, 2), 0);
        ::unlink(picturePng.c_str());

        if (w.current() == w.greeting()) {
            w.next();
            w.fillMail("mail.example.org");
        } else if (w.current() == &w.saver()) {
            wxTEST_DIALOG(w.next(), expectBox("Test not passed",
                                              "OK to continue without passing the email test?",
                                              wxYES_NO, wxID_YES));
        } else {
            w.next();
        }
    }
}
