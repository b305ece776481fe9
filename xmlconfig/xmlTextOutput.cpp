#include "xmlconfig/xmlTextOutput.h"

#include <wx/stream.h>
#include <wx/xml/xml.h>

namespace {

// Collects what the XML writer writes. The toolkit's memory stream grows its buffer by small
// steps, which costs a copy of the whole text for every step of a large document.
class textOutputStream : public wxOutputStream {
public:
    explicit textOutputStream(std::string& t) : text(t) {}

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override {
        text.append(static_cast<const char*>(buffer), size);
        return size;
    }

private:
    std::string& text;
};

} // namespace

bool writeXmlText(const wxXmlDocument& document, std::string& text) {
    text.clear();
    textOutputStream out(text);
    return document.Save(out, 2);
}
