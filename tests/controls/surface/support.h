#pragma once
// Shared by the surface control tests: one application object for the whole run, and a control
// that records its change notifications.

#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

#include "glimmerax.h"

namespace kelvo::surface::testing {

inline void EnsureApp() {
    static int argc = 1;
    static char name[] = "glimmerax_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// A control with a recorded notification list; freed with its owner.
struct Recorded {
    GlimmeraxOCXControl* ctl = nullptr;
    std::vector<std::string> changes;

    explicit Recorded(QWidget* parent = nullptr) {
        EnsureApp();
        ctl = GlimmeraxOCXControl::Create(parent);
        ctl->site().PropertyChanged = [this](std::string_view n) {
            changes.emplace_back(n);
            return true;
        };
    }
    ~Recorded() {
        if (ctl && !ctl->widget()->parent()) ctl->Unload();
    }
    Recorded(const Recorded&) = delete;
    Recorded& operator=(const Recorded&) = delete;
};

inline PicturePtr Solid(int w, int h, std::uint32_t argb) { return StdPicture::Create(w, h, argb); }

}  // namespace kelvo::surface::testing
