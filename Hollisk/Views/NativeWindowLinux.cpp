#include "Views/NativeWindow.h"

// The window draws its own title bar, alerts, fonts and symbols here.
namespace hollisk::native {

void styleMainWindow(QWindow&) {}

bool runAlert(const QString&, const QString&, const QString&, const QString&, bool, bool) {
    return false;
}

void showAboutPanel() {}

void activateApplication() {}

QImage symbolMask(const QString&, double, double) {
    return {};
}

QString serifFontFile() {
    return {};
}

} // namespace hollisk::native
