#pragma once
// The headless editor with a folder of pictures to choose from, a picture element to fill,
// and the chooser opened as the canvas opens it.

#include <QImage>

#include <string>
#include <vector>

#include "forms/forms.h"
#include "support/editor_fixture.h"

namespace kelvo::test {

class ChooserFixture : public EditorFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A folder beside the working area that the user browses.
    std::string photos() const { return path("photos"); }
    std::string photo(const std::string& name) const { return photos() + "/" + name; }
    // Pictures written into photos/ (kinds by the name's extension: bmp, jpg, gif, png).
    void picture(const std::string& name, int w, int h, const QImage& img = QImage()) const;
    // A small real picture of the kind its name ends in (jpg, gif, bmp) whose header claims w x h pixels.
    void claimingPicture(const std::string& name, int w, int h) const;
    // A picture element at (0, 0) of the given size, as the canvas leaves a drawn one.
    void addPicture(int index, float w, float h);
    // The canvas opens the chooser for the element; the lists go to photos/.
    Form3& openForPicture(int index);
    Form3& openForWallpaper();
    // A click on the file, then "Select Pic", as the user does them.
    void choose(const std::string& name);
    // Names in a folder of the working area, sorted.
    std::vector<std::string> entries(const std::string& folder) const;
    std::string photoBytes(const std::string& name) const;
    int32_t steps() const;
};

// The chooser fixture with a folder beside the working area that pages are saved into and loaded
// back from by a fresh editor.
class SavedPageFixture : public ChooserFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The page saved as outDir/page.htm, its pictures in outDir/pics.
    void savePage();
    // A fresh editor in the working area, as after a restart: every entry but photos/ and those
    // named in `keep` goes.
    void freshEditor(const std::vector<std::string>& keep = {});
    // A fresh editor loading the file of outDir.
    void loadSaved(const std::string& file);

    std::string outDir;
};

// The process's peak resident memory in KiB so far.
long PeakMemoryKib();

}  // namespace kelvo::test
