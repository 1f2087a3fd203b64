// Draws Vantry's application icon, our own drawing: a keep on a ridge against a dusk sky, in
// the window's gold, on the rounded square of a Mac icon (the 824-point body of the 1024 grid,
// so it sits among the system's icons). Writes every size both platforms use:
//   <folder>/vantry-<size>.png for 16, 32, 48, 64, 128, 256, 512 and 1024.
// Usage: app_icon <folder>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <cstdio>

namespace {

// A ridge from the left edge at `start` along two curves (control, control, end points), filled
// down to the bottom of the icon's body.
QPainterPath ridge(double start, std::array<double, 6> first, std::array<double, 6> second) {
    QPainterPath path;
    path.moveTo(100, start);
    path.cubicTo(first[0], first[1], first[2], first[3], first[4], first[5]);
    path.cubicTo(second[0], second[1], second[2], second[3], second[4], second[5]);
    path.lineTo(924, 924);
    path.lineTo(100, 924);
    return path;
}

QImage master() {
    QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF body(100, 100, 824, 824);
    QPainterPath square;
    square.addRoundedRect(body, 185, 185);
    p.setClipPath(square);

    QLinearGradient sky(0, 100, 0, 924);
    sky.setColorAt(0, QColor(30, 40, 64));
    sky.setColorAt(0.58, QColor(188, 118, 64));
    sky.setColorAt(1, QColor(36, 26, 24));
    p.fillRect(body, sky);
    QRadialGradient sun(760, 610, 260);
    sun.setColorAt(0, QColor(255, 206, 140, 200));
    sun.setColorAt(1, QColor(255, 170, 90, 0));
    p.fillRect(body, sun);

    // Two ridges, the far one lighter.
    p.fillPath(ridge(700, {300, 620, 420, 690, 560, 640}, {700, 590, 820, 660, 924, 620}),
               QColor(58, 40, 40));
    p.fillPath(ridge(790, {280, 730, 460, 800, 640, 760}, {780, 730, 860, 770, 924, 750}),
               QColor(26, 20, 22));

    // The keep, in gold: a tower between two lower ones, with battlements and a gate.
    QPainterPath keep;
    keep.addRect(440, 400, 144, 260);
    keep.addRect(384, 480, 70, 180);
    keep.addRect(570, 470, 70, 190);
    for (int x = 440; x < 584; x += 36)
        keep.addRect(x, 372, 22, 30);
    for (int x = 384; x < 454; x += 28)
        keep.addRect(x, 458, 16, 24);
    for (int x = 570; x < 640; x += 28)
        keep.addRect(x, 448, 16, 24);
    QPainterPath gate;
    gate.moveTo(490, 660);
    gate.lineTo(490, 600);
    gate.arcTo(490, 570, 44, 60, 180, -180);
    gate.lineTo(534, 660);
    gate.closeSubpath();
    keep = keep.subtracted(gate);
    QLinearGradient gold(0, 372, 0, 660);
    gold.setColorAt(0, QColor(250, 214, 140));
    gold.setColorAt(1, QColor(200, 150, 76));
    p.fillPath(keep, gold);

    // A soft rim, as the system draws around its own icons.
    p.setClipping(false);
    p.setPen(QPen(QColor(255, 255, 255, 40), 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(square);
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: app_icon <folder>\n");
        return 2;
    }
    const QImage icon = master();
    for (const int size : {16, 32, 48, 64, 128, 256, 512, 1024}) {
        const auto scaled =
            icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!scaled.save(
                QStringLiteral("%1/vantry-%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(size)))
            return 1;
    }
    return 0;
}
