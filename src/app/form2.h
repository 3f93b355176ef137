#pragma once
// Form2, the picture-download progress window of the page reader. Its controls and handlers
// come with the page reader.

#include "platform/controls.h"
#include "platform/form.h"

namespace kelvo {

namespace pf = kelvo::platform;

class Form2 : public pf::Form {
public:
    Form2();
    ~Form2() override;

    pf::Label LabelPercentageDownloadDone{this};
    pf::ProgressBar ProgressBar1{this};
    pf::CommandButton CommandCancelDownload{this};

    void CommandCancelDownload_Click();
};

}  // namespace kelvo
