#pragma once
// Pages and archives as the page formats write them, put together from their lines for the
// reader's tests.

#include <string>
#include <vector>

namespace kelvo::test {

inline std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

inline std::string BodyLine(const std::string& background, const std::string& colour = "FFFFFF",
                            const std::string& scroll = "no") {
    return "<body bgcolor='" + colour + "' background='" + background +
           "' leftmargin='0' rightmargin='0' bottommargin='0' marginwidth='0' marginheight='0' "
           "scroll='" +
           scroll + "'>";
}

inline std::string PictureLine(int n, const std::string& url, int l = 10, int t = 20, int w = 30,
                               int h = 40) {
    return "<div id='picture" + std::to_string(n) + "a' style='background-image:url(" + url +
           ");position:absolute;z-index:1;visibility:visible; left:" + std::to_string(l) +
           "px;top:" + std::to_string(t) + "px;width:" + std::to_string(w) +
           "px;height:" + std::to_string(h) + "px;font-size:1px;'></div>";
}

inline std::vector<std::string> TextBlock(int n, const std::vector<std::string>& rtf, int l = 5, int t = 6,
                                          int w = 70, int h = 80) {
    std::vector<std::string> out = {
        "<div id='text" + std::to_string(n) +
            "a' style='position:absolute;z-index:2;visibility:visible; left:" + std::to_string(l) +
            "px;top:" + std::to_string(t) + "px;width:" + std::to_string(w) +
            "px;height:" + std::to_string(h) + "px;'>",
        "<font face=\"Arial\">Hello</font>", "</div>", "", "<!--"};
    out.insert(out.end(), rtf.begin(), rtf.end());
    out.push_back("// -->");
    out.push_back("");
    out.push_back("");
    return out;
}

inline std::string HotspotDiv(int n, int l = 80, int t = 32, int w = 160, int h = 100) {
    return "<div id='hotspot" + std::to_string(n) +
           "' style='cursor:hand;position:absolute;z-index:3;left:" + std::to_string(l) +
           "px;top:" + std::to_string(t) + "px;width:" + std::to_string(w) +
           "px;height:" + std::to_string(h) + "px;'>";
}

inline std::string Img(const std::string& src = "transparent.gif") {
    return "<img name='transparent' SRC='" + src + "' alt='' border='0' width='160' height='100'>";
}

inline std::vector<std::string> HotspotBlock(int n, const std::string& anchor, int l = 80, int t = 32,
                                             int w = 160, int h = 100) {
    return {HotspotDiv(n, l, t, w, h), anchor, "</div>", "</a>", "", ""};
}

inline std::vector<std::string> Head(const std::string& title = "T") {
    return {"<html>",
            "<!--Made using zentrow Corvantis-->",
            "<head>",
            "<title>" + title + "</title>",
            "<meta name='description' content='",
            "'>",
            "<meta name='keywords' content='",
            "'>",
            "</head>"};
}

// A page: head, body line, the given lines, "</body>" and "</html>".
inline std::string Page(const std::string& body, const std::vector<std::string>& blocks,
                        const std::vector<std::string>& head = Head()) {
    std::vector<std::string> all = head;
    all.push_back(body);
    all.push_back("");
    all.insert(all.end(), blocks.begin(), blocks.end());
    all.push_back("</body>");
    all.push_back("</html>");
    return Lines(all);
}

struct Part {
    std::string name;    // Content-Location after file://
    std::string base64;  // its lines, CR LF ended
    bool contentId = true;
};

// An archive around an HTML part (its lines from "<html>" to "</html>") and picture parts.
inline std::string Archive(const std::string& html, const std::vector<Part>& parts) {
    std::string out =
        Lines({"<!--Made using zentrow Corvantis-->", "From:", "Subject:", "Date:", "MIME-Version: 1.0",
               "Content-Type: multipart/related;", "    boundary=\"----=_NextPart_message\";",
               "    type=\"text/html\"", "", "This is a multi-part message in MIME format.", "",
               "------=_NextPart_message", "Content-Type: text/html;", "    Charset = \"Windows-1252\"",
               "Content-Transfer-Encoding:  7bit", "Content-Location:", ""});
    out += html;
    out += Lines({"<!--", std::string(86, '\''), std::string(86, '\''), "// -->"});
    for (const auto& p : parts) {
        out +=
            "\r\n------=_NextPart_message\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: "
            "base64\r\n";
        if (p.contentId) out += "Content-ID: <" + p.name + ">\r\n";
        out += "Content-Location: file://" + p.name + "\r\n\r\n" + p.base64;
    }
    out += "\r\n------=_NextPart_message--\r\n";
    return out;
}

}  // namespace kelvo::test
