// The clipboard keys on the headless editor: the sticky Ctrl state across elements and the
// canvas, cut and copy of each kind, and what they leave on the clipboard, in files and menus.

#include <gtest/gtest.h>

#include "clipboard/clipboard.h"
#include "shared/state.h"
#include "support/editor_fixture.h"

namespace kelvo {
namespace {

class ClipboardKeys : public test::EditorFixture {};

}  // namespace
}  // namespace kelvo
