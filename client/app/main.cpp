// quarvel: the main program.
#include "client/core/programblock.h"
#include "platform/ui/application.h"

int main(int argc, char **argv)
{
    qui::Application app(argc, argv);
    // The program block starts before the event loop and ends after exec returns.
    runProgramBlock();
    const int result = app.exec();
    endProgramBlock();
    return result;
}
