#include "Views/Look.h"

#include "Views/NativeWindow.h"
#include "Views/SymbolImages.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>

namespace hollisk {

namespace {

// The Mac's serif design (New York) is a system font Qt does not list; its file is added once.
QString macSerifFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(native::serifFontFile());
        const auto families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QGuiApplication::font().family() : families.first();
    }();
    return family;
}

} // namespace

Look::Look(QQmlEngine* engine) {
    if constexpr (native::available) {
        // Qt's application font on a Mac is the system font, as long as nobody replaces it.
        systemFont_ = QGuiApplication::font().family();
        serifFont_ = macSerifFamily();
        monospacedFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    } else {
        systemFont_ = QStringLiteral("Inter");
        serifFont_ = QStringLiteral("DejaVu Serif");
        monospacedFont_ = QStringLiteral("JetBrains Mono");
    }
    symbolFont_ = QStringLiteral("Material Icons");
    systemSymbols_ = engine && engine->imageProvider(QString::fromLatin1(SymbolImages::provider));
}

} // namespace hollisk
