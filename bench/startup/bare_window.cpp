// The startup benchmark's peer: a bare Qt widgets program that shows one maximised main
// window, then writes "shown" into $KELVO_HOME as the editor writes its first file there, and
// waits for events until it is ended.

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("bare");
    window.showMaximized();
    const char* home = std::getenv("KELVO_HOME");
    if (!home) return 1;
    if (std::FILE* f = std::fopen((std::string(home) + "/shown").c_str(), "w")) std::fclose(f);
    return app.exec();
}
