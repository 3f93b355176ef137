#pragma once
// The headless editor with a stand-in for the browser engine: it "renders" every page as a
// white image with a black block where the text starts, and records what it was asked for.

#include <optional>
#include <string>
#include <vector>

#include "editing/editing.h"
#include "platform/pictures/picture.h"
#include "snapshots/snapshot_fixture.h"

namespace kelvo::test {

class EditingFixture : public SnapshotFixture {
protected:
    struct RenderCall {
        std::string url, page;
        int viewW, viewH, w, h;
    };

    void SetUp() override {
        SnapshotFixture::SetUp();
        editing::Renderer() = [this](const std::string& url, const std::string& page, int viewW, int viewH,
                                     int w, int h) {
            calls.push_back({url, page, viewW, viewH, w, h});
            if (duringRender) duringRender();
            std::vector<std::uint32_t> px(std::size_t(w) * h, 0xFFFFFFFFu);
            for (int y = 0; y < std::min(h, 4); ++y)
                for (int x = 0; x < std::min(w, 6); ++x) px[std::size_t(y) * w + x] = 0xFF000000u;
            return std::optional<platform::Picture>(platform::Picture::FromArgb(w, h, px.data()));
        };
    }
    void TearDown() override {
        editing::Renderer() = {};
        SnapshotFixture::TearDown();
    }

    // A drawn text element that has been opened for editing, holding `rtf`.
    platform::RichTextBox& openText(int i, float l, float t, float w, float h, const std::string& rtf = "") {
        addText(i, l, t, w, h);
        form().RTB_DblClick(i);
        platform::RichTextBox& box = form().RTBReal(i);
        if (!rtf.empty()) box.setTextRTF(rtf);
        return box;
    }

    std::vector<RenderCall> calls;
    std::function<void()> duringRender;
};

}  // namespace kelvo::test
