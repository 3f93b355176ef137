#pragma once
// Form2, the picture-download progress window of the page reader. Its controls and handlers
// come with the page reader.

#include "platform/core/form.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/picturebox.h"

namespace kelvo {

namespace pf = kelvo::platform;

class Form2 : public pf::Form {
public:
    Form2();
    ~Form2() override;

    pf::PictureBox PictureDownloadControlsHolder{this};
    pf::Label LabelPercentageDownloadDone{&PictureDownloadControlsHolder};
    pf::Label Label2{&PictureDownloadControlsHolder};
    pf::ProgressBar ProgressBar1{&PictureDownloadControlsHolder};
    pf::CommandButton CommandCancelDownload{&PictureDownloadControlsHolder};
    pf::PictureBox PictureDownload{this};

    void CommandCancelDownload_Click();
};

}  // namespace kelvo
