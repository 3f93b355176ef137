#pragma once
// The program's forms, each created on first use (its Load event runs then) and released when
// unloaded: Forms().Form1().Caption(), Forms().Form3.Loaded(), Forms().Form3.UnloadForm().

#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/form3.h"

namespace kelvo {

struct ProgramForms {
    pf::FormHolder<::kelvo::Form1> Form1;
    pf::FormHolder<::kelvo::Form2> Form2;
    pf::FormHolder<::kelvo::Form3> Form3;
};
ProgramForms& Forms();
// Releases every form at once (end of the program, end of a test).
void ReleaseAllForms();

}  // namespace kelvo
