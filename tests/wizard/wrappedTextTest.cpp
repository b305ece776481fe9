// Texts broken into lines for a width, as the wizard's notes and tooltips are: the label that
// shows them needs no more than that width, and no character is lost.

#include "wizard/toolTipText.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/frame.h>
#include <wx/stattext.h>

TEST(wrappedText, theLabelOfTheLinesFitsTheWidthAndKeepsEveryCharacter) {
    // The label's own font measures the lines as GTK lays them out, to the pixel.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Wrapped");
    auto* label = new wxStaticText(frame, wxID_ANY, wxString());
    const wxString texts[] = {
        wxString::FromUTF8("The name of /tmp/qv-T70dxR/recordings/station/caf\xEF\xBF\xBD is not "
                           "valid UTF-8 text, so the configuration cannot name this folder. "
                           "Rename the folder to watch it on its own."),
        "In this folder's path, \\t stands for a tab, \\n stands for a line feed and \\r stands "
        "for a carriage return.",
        "/srv/recordings/a-very-long-station-name-without-spaces/and-its-channel-1234567890",
    };
    for (const wxString& text : texts) {
        for (int width = 120; width <= 640; ++width) {
            const wxString wrapped = wrappedText(*label, text, width);
            label->SetLabel(wrapped);
            EXPECT_LE(label->GetBestSize().x, width) << wrapped;
            wxString joined = wrapped;
            joined.Replace("\n", "");
            EXPECT_EQ(joined, text) << width;
        }
    }
    frame->Destroy();
}
