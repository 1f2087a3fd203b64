#pragma once

#include <QQuickImageProvider>
#include <functional>

class QQmlEngine;

namespace hollisk {

// The platform's symbols as images for the views: image://symbols/<colour>/<points>/<name>,
// the colour as hexadecimal digits without "#" (rrggbb or aarrggbb), asked for with a source
// size of <points> square so that Qt passes the display's pixels per point. Each symbol is
// drawn by `draw` as a mask and filled with the colour; its size is the symbol's own.
class SymbolImages : public QQuickImageProvider {
  public:
    static constexpr const char* provider = "symbols";
    // The shape of symbol `name` at `points` with `scale` pixels a point in its alpha channel,
    // or a null image for a name it doesn't know.
    using Draw = std::function<QImage(const QString& name, double points, double scale)>;

    explicit SymbolImages(Draw draw);
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

  private:
    Draw draw_;
};

// Gives `engine` the platform's own symbols where it has them (on a Mac); elsewhere nothing,
// and the views draw their icon font.
void addPlatformSymbols(QQmlEngine& engine);

} // namespace hollisk
