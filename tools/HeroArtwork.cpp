// Draws the hero artwork of the bundled game, our own image (no game's artwork): a dusk
// landscape in layers, from a warm sky with a low sun and thin clouds, over ranges fading into
// haze, to a hill with a medieval keep whose windows are lit, and dark woods in front. The left
// third stays calm and dark for the white title; the keep sits on the right, inside the part both
// hero heights show. Usage: hero_artwork <output .jpg>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cmath>
#include <vector>

namespace {

constexpr int width = 2200;
constexpr int height = 800;

// Smooth one-dimensional noise in [-1, 1]: octaves of cosine-blended random values.
class Ridge {
  public:
    explicit Ridge(quint32 seed) {
        QRandomGenerator random(seed);
        for (double& value : values_)
            value = random.generateDouble() * 2 - 1;
    }
    double operator()(double x) const {
        double sum = 0, amplitude = 1, total = 0;
        for (int octave = 0; octave < 5; ++octave) {
            sum += amplitude * smooth(x * (1 << octave) + octave * 17.3);
            total += amplitude;
            amplitude *= 0.5;
        }
        return sum / total;
    }

  private:
    double smooth(double x) const {
        const double cell = std::floor(x);
        const double t = (1 - std::cos((x - cell) * M_PI)) / 2;
        const auto at = [&](double i) { return values_[static_cast<size_t>(i) % values_.size()]; };
        return at(cell) * (1 - t) + at(cell + 1) * t;
    }
    std::vector<double> values_ = std::vector<double>(512);
};

QColor mix(QColor a, QColor b, double along) {
    const auto t = float(along); // Qt's colour components are floats
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// A range of hills: its skyline, filled with a colour that darkens towards the bottom.
void range(QPainter& p, quint32 seed, double base, double amplitude, double scale, QColor top,
           QColor bottom) {
    const Ridge ridge(seed);
    QPainterPath path;
    path.moveTo(0, height);
    for (int x = 0; x <= width; x += 4)
        path.lineTo(x, base - amplitude * ridge(x / scale) -
                           amplitude * 0.35 * std::sin(x / (scale * 2.3)));
    path.lineTo(width, height);
    path.closeSubpath();
    QLinearGradient fill(0, base - amplitude, 0, height);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(path, fill);
}

// A band of haze lying in a valley.
void mist(QPainter& p, double y, double thickness, QColor colour) {
    QLinearGradient band(0, y - thickness, 0, y + thickness);
    QColor clear = colour;
    clear.setAlpha(0);
    band.setColorAt(0, clear);
    band.setColorAt(0.5, colour);
    band.setColorAt(1, clear);
    p.fillRect(QRectF(0, y - thickness, width, 2 * thickness), band);
}

void clouds(QPainter& p, QRandomGenerator& random) {
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        const double x = random.bounded(width * 1.0);
        const double y = 120 + random.bounded(220.0);
        const double w = 120 + random.bounded(320.0);
        const double h = 6 + random.bounded(16.0);
        // Lit from below by the low sun: warm near the horizon, cool higher up.
        const double warmth = std::clamp((y - 120) / 220, 0.0, 1.0);
        QColor colour = mix(QColor(120, 110, 150), QColor(255, 176, 120), warmth);
        colour.setAlpha(18 + random.bounded(30));
        QRadialGradient puff(x, y, w / 2);
        puff.setColorAt(0, colour);
        colour.setAlpha(0);
        puff.setColorAt(1, colour);
        p.setBrush(puff);
        p.save();
        p.translate(x, y);
        p.scale(1, h / w);
        p.translate(-x, -y);
        p.drawEllipse(QPointF(x, y), w / 2, w / 2);
        p.restore();
    }
}

// The keep on its hill: curtain wall, towers with crenellations and pointed roofs, a tall
// donjon, warm windows and a banner.
void keep(QPainter& p, double cx, double ground) {
    const QColor stone(22, 18, 24);
    QPainterPath shape;
    const auto crenellated = [&](double left, double top, double w, double h) {
        shape.addRect(left, top, w, h);
        for (double x = left; x < left + w - 4; x += 14)
            shape.addRect(x, top - 9, 8, 9);
    };
    const auto roofed = [&](double left, double top, double w, double h, double roof) {
        shape.addRect(left, top, w, h);
        QPainterPath cone;
        cone.moveTo(left - 4, top);
        cone.lineTo(left + w / 2, top - roof);
        cone.lineTo(left + w + 4, top);
        cone.closeSubpath();
        shape.addPath(cone);
    };
    crenellated(cx - 190, ground - 70, 380, 70); // curtain wall
    roofed(cx - 215, ground - 120, 46, 120, 54); // corner towers
    roofed(cx + 170, ground - 112, 46, 112, 50);
    crenellated(cx - 70, ground - 185, 120, 185); // donjon
    roofed(cx + 28, ground - 235, 36, 235, 62);   // its watch tower
    crenellated(cx - 130, ground - 105, 50, 105); // gatehouse
    shape.setFillRule(Qt::WindingFill);
    p.fillPath(shape.simplified(), stone);

    // The banner on the watch tower.
    QPainterPath banner;
    const double poleX = cx + 46, poleTop = ground - 235 - 62 - 40;
    p.fillRect(QRectF(poleX - 1.5, poleTop, 3, 40), stone);
    banner.moveTo(poleX + 1, poleTop + 2);
    banner.cubicTo(poleX + 18, poleTop - 2, poleX + 26, poleTop + 10, poleX + 44, poleTop + 6);
    banner.lineTo(poleX + 40, poleTop + 16);
    banner.cubicTo(poleX + 24, poleTop + 20, poleX + 16, poleTop + 12, poleX + 1, poleTop + 18);
    banner.closeSubpath();
    p.fillPath(banner, QColor(150, 40, 34));

    // Lit windows with a soft glow.
    const QPointF windows[] = {{cx - 40, ground - 150}, {cx - 10, ground - 150},
                               {cx + 40, ground - 190}, {cx - 192, ground - 90},
                               {cx + 190, ground - 80}, {cx - 25, ground - 100}};
    for (const QPointF& w : windows) {
        QRadialGradient glow(w, 16);
        glow.setColorAt(0, QColor(255, 190, 110, 110));
        glow.setColorAt(1, QColor(255, 190, 110, 0));
        p.fillRect(QRectF(w.x() - 16, w.y() - 16, 32, 32), glow);
        p.fillRect(QRectF(w.x() - 2.5, w.y() - 5, 5, 10), QColor(255, 200, 120));
    }
}

// Pines along a skyline, each a stack of narrowing triangles.
void woods(QPainter& p, QRandomGenerator& random, double base, QColor colour) {
    const Ridge ridge(91);
    QPainterPath trees;
    for (double x = -20; x < width + 20; x += 9 + random.bounded(14.0)) {
        const double ground = base - 40 * ridge(x / 300);
        const double h = 40 + random.bounded(70.0);
        const double w = h * 0.32;
        for (int tier = 0; tier < 3; ++tier) {
            const double top = ground - h + tier * h * 0.25;
            QPainterPath layer;
            layer.moveTo(x, top);
            layer.lineTo(x - w * (0.6 + tier * 0.2), top + h * 0.45);
            layer.lineTo(x + w * (0.6 + tier * 0.2), top + h * 0.45);
            layer.closeSubpath();
            trees.addPath(layer);
        }
    }
    trees.setFillRule(Qt::WindingFill);
    p.fillPath(trees, colour);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    QGuiApplication app(argc, argv);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator random(7);

    // Sky: night blue above, violet, then amber at the horizon.
    QLinearGradient sky(0, 0, 0, 560);
    sky.setColorAt(0.0, QColor(22, 30, 52));
    sky.setColorAt(0.35, QColor(64, 58, 96));
    sky.setColorAt(0.62, QColor(168, 96, 88));
    sky.setColorAt(0.82, QColor(232, 150, 84));
    sky.setColorAt(1.0, QColor(246, 190, 116));
    p.fillRect(image.rect(), sky);

    // The low sun behind the keep, with a wide halo.
    const QPointF sun(1290, 452);
    QRadialGradient halo(sun, 620);
    halo.setColorAt(0, QColor(255, 214, 150, 170));
    halo.setColorAt(0.25, QColor(255, 170, 100, 70));
    halo.setColorAt(1, QColor(255, 150, 90, 0));
    p.fillRect(image.rect(), halo);
    QRadialGradient disc(sun, 60);
    disc.setColorAt(0, QColor(255, 244, 214));
    disc.setColorAt(0.7, QColor(255, 226, 170, 230));
    disc.setColorAt(1, QColor(255, 210, 150, 0));
    p.fillRect(QRectF(sun.x() - 60, sun.y() - 60, 120, 120), disc);
    clouds(p, random);

    // Ranges from far to near: each darker and less hazy than the one behind it.
    range(p, 11, 470, 70, 420, QColor(150, 104, 120, 210), QColor(190, 130, 110, 210));
    mist(p, 480, 40, QColor(250, 190, 140, 90));
    range(p, 23, 520, 60, 330, QColor(96, 70, 96, 235), QColor(120, 84, 92, 235));
    mist(p, 545, 34, QColor(230, 160, 130, 70));
    range(p, 37, 575, 45, 260, QColor(58, 44, 66), QColor(48, 36, 52));

    // The keep's hill, and the keep on it.
    QPainterPath hill;
    hill.moveTo(1150, height);
    hill.cubicTo(1300, 590, 1420, 560, 1520, 556);
    hill.cubicTo(1640, 552, 1760, 580, 1930, height);
    hill.closeSubpath();
    p.fillPath(hill, QColor(34, 27, 38));
    keep(p, 1530, 562);
    mist(p, 640, 30, QColor(200, 130, 120, 50));

    // Dark woods and the foreground slope.
    woods(p, random, 690, QColor(20, 17, 24));
    range(p, 53, 730, 30, 200, QColor(16, 14, 20), QColor(10, 9, 13));

    // Birds over the valley.
    p.setPen(QPen(QColor(30, 24, 34, 200), 2.2, Qt::SolidLine, Qt::RoundCap));
    const QPointF birds[] = {{1180, 300}, {1215, 285}, {1240, 310}, {1880, 250}, {1905, 262}};
    for (const QPointF& b : birds) {
        QPainterPath wing;
        wing.moveTo(b.x() - 9, b.y() - 3);
        wing.quadTo(b.x() - 4, b.y() - 7, b.x(), b.y());
        wing.quadTo(b.x() + 4, b.y() - 7, b.x() + 9, b.y() - 3);
        p.drawPath(wing);
    }

    // Calm and dark on the left, where the title sits, and a faint grain against banding.
    QLinearGradient shade(0, 0, width * 0.55, 0);
    shade.setColorAt(0, QColor(10, 10, 18, 150));
    shade.setColorAt(1, QColor(10, 10, 18, 0));
    p.fillRect(image.rect(), shade);
    for (int i = 0; i < 60000; ++i) {
        const int x = random.bounded(width), y = random.bounded(height);
        p.fillRect(x, y, 1, 1, QColor(255, 255, 255, random.bounded(6)));
    }
    p.end();
    return image.save(argv[1], "JPG", 85) ? 0 : 1;
}
