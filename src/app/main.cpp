// Program entry: create the main window, run the message loop, exit with 0.
#include "Application.h"
#include "FaceSubstitutes.h"
#include "Form1.h"

int main(int argc, char** argv) {
    // The program reads no command line of its own.
    rovedaru::Application app(argc, argv);
    rovedaru::RegisterFaceSubstitutes();
    rovedaru::RenderState state;
    rovedaru::TForm1 form(state);
    form.showMaximized();
    app.exec();
    return 0;
}
