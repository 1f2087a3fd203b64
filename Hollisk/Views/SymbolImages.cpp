/*
 * Serves tinted symbols to QML: the id is split into colour, size and name, the injected draw
 * function supplies the shape, and the colour is cut to it. A malformed id or an unknown symbol
 * yields a null image.
 */
#include "Views/SymbolImages.h"

#include "Views/NativeWindow.h"

#include <QColor>
#include <QPainter>
#include <QQmlEngine>

namespace hollisk {

SymbolImages::SymbolImages(Draw draw)
    : QQuickImageProvider(QQuickImageProvider::Image), draw_(std::move(draw)) {}

QImage SymbolImages::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QString colourText = id.section(QLatin1Char('/'), 0, 0);
    bool number = false;
    const double points = id.section(QLatin1Char('/'), 1, 1).toDouble(&number);
    // Takes everything after the second slash, so a name may contain slashes itself.
    const QString name = id.section(QLatin1Char('/'), 2);
    const QColor colour(QLatin1Char('#') + colourText);
    if (!number || points <= 0 || name.isEmpty() || !colour.isValid()) return {};
    // Qt asks for the source size times the display's pixels per point.
    const double scale = requestedSize.height() > 0 ? requestedSize.height() / points : 1.0;

    QImage mask = draw_(name, points, scale);
    if (mask.isNull()) return {};
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    QPainter painter(&image);
    // Keeps the fill only in proportion to the mask's alpha, so the mask's own colours don't
    // matter.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    painter.end();
    if (size) *size = image.size();
    return image;
}

void addPlatformSymbols(QQmlEngine& engine) {
    // The engine takes ownership of the provider.
    if constexpr (native::available)
        engine.addImageProvider(QString::fromLatin1(SymbolImages::provider),
                                new SymbolImages(native::symbolMask));
}

} // namespace hollisk
