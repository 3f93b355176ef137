// The program: _zentrow_corvantis.

#include "app/forms.h"
#include "app/shell.h"
#include "platform/events.h"
#include "platform/interaction.h"

int main(int argc, char** argv) {
    kelvo::platform::InitApplication(argc, argv);
    kelvo::platform::setInteraction(kelvo::platform::MakeQtInteraction());
    kelvo::app::Main();
    kelvo::app::Run_Until_Last_Window_Closes();
    kelvo::ReleaseAllForms();
    return 0;
}
