// Draws the hero artwork of the bundled game: an abstract dusk landscape with a keep on the
// ridge, our own image (no game's artwork). Usage: hero_artwork <output .jpg>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QRandomGenerator>
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QImage image(2200, 800, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(38, 52, 78)); sky.setColorAt(0.55, QColor(196, 128, 70)); sky.setColorAt(1, QColor(40, 30, 28));
    p.fillRect(image.rect(), sky);
    QRadialGradient sun(1500, 470, 260);
    sun.setColorAt(0, QColor(255, 214, 150, 230)); sun.setColorAt(1, QColor(255, 180, 100, 0));
    p.fillRect(image.rect(), sun);
    QRandomGenerator random(7);
    for (int layer = 0; layer < 4; ++layer) {
        QPainterPath hills; hills.moveTo(0, 800);
        const int base = 470 + layer * 80;
        for (int x = 0; x <= 2200; x += 40) hills.lineTo(x, base - int(random.bounded(60)) - 40 * std::sin(x / (260.0 + layer * 90)));
        hills.lineTo(2200, 800); hills.closeSubpath();
        p.fillPath(hills, QColor(30 - layer * 5, 26 - layer * 4, 30 - layer * 5, 200 + layer * 15));
    }
    // A castle silhouette on the far ridge.
    QPainterPath keep;
    keep.addRect(1280, 380, 120, 140); keep.addRect(1250, 340, 40, 180); keep.addRect(1390, 330, 40, 190);
    for (int x = 1250; x < 1430; x += 20) keep.addRect(x, 322, 12, 18);
    p.fillPath(keep, QColor(24, 20, 24, 235));
    p.end();
    return image.save(argv[1], "JPG", 82) ? 0 : 1;
}
