#pragma once
// The one list of installations: every subsystem connects its handlers to the forms.

namespace kelvo::program {

// Makes every form, whenever it is created, get its handlers before its Load event runs.
void InstallHandlers();

}  // namespace kelvo::program
