#pragma once
// Every event of the three forms that a handler is declared for, and whether a handler is
// connected to it now. The program's test checks that every one is.

#include <string>
#include <vector>

#include "forms/forms.h"

namespace kelvo::forms {

struct HandlerSlot {
    std::string name;  // the handler's name, "New_Click", "Pic_MouseDown", "Form_Load"
    bool connected = false;
};

std::vector<HandlerSlot> HandlerSlots(const Form1& f);
std::vector<HandlerSlot> HandlerSlots(const Form2& f);
std::vector<HandlerSlot> HandlerSlots(const Form3& f);

}  // namespace kelvo::forms
