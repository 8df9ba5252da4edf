// The 18 card faces ("Produkte"): bold, flat product illustrations on a light
// card, each with its own accent colour AND its own silhouette, so pairs can
// be told apart without relying on colour. Faces 1 to 8 are used in the easy
// game and were chosen to be the most different from each other.
//
//   1 Tasse           7 Segelboot      13 Schreibtischlampe
//   2 Glühbirne       8 Schlüssel      14 Gießkanne
//   3 Regenschirm     9 Wecker         15 Brille
//   4 Fahrrad        10 Kamera         16 Bleistift
//   5 Rakete         11 Schere         17 Kopfhörer
//   6 Gitarre        12 Buch           18 Teekanne
//
// All drawing happens in a 200 x 200 coordinate system.

#include "generators.h"
#include "paint.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>
#include <array>
#include <cmath>

namespace md {

namespace {

// Measured in card units of 1/200 of the side, so it scales with the painter: at a card size of
// 400 an outline of 4.5 becomes 9 pixels wide. tube() derives its border from it as well, while
// small parts pass thinner widths of their own.
constexpr double W = 4.5; // outline width of the illustrations

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
// The tone that inkFor() mixes accents towards for their outlines, which gives each face a dark
// line related to its own hue. The clock hands use it undiluted.
const QColor kInk(0x1B, 0x16, 0x22);
const QColor kCream(0xFB, 0xF7, 0xEE);
// The three stops that steel() passes to cylinder(). They don't depend on the accent, so metal
// parts keep the same look from one face to the next.
const QColor kSteelLight(0xF2, 0xF4, 0xF7);
const QColor kSteel(0xB4, 0xBC, 0xC8);
const QColor kSteelDark(0x7C, 0x86, 0x94);
const QColor kCharcoal(0x33, 0x36, 0x40);

// The colours of one face, all derived from its accent.
struct Ink {
    // inkFor() fills these by position. All five have the same type, so reordering them here
    // without changing its braces would still compile and quietly swap colours on the cards.
    QColor a, light, dark, line, pale;
};

// Derives a whole palette from one colour, so changing an accent in kFaces recolours the outlines,
// shading and card panel of that face together. Colours written directly into a draw function,
// such as coffee or wood, stay as they are.
Ink inkFor(const QColor &accent)
{
    // The order must match the fields of Ink: accent, light, dark, line, pale. Light and pale both
    // mix with white and differ just in the weight, 0.38 against 0.84.
    return {accent, mix(accent, kWhite, 0.38), mix(accent, kBlack, 0.28), mix(accent, kInk, 0.80),
            mix(accent, kWhite, 0.84)};
}

// Horizontal shading of a round body: light on the left, dark on the right.
QBrush cylinder(double x0, double x1, const QColor &light, const QColor &mid, const QColor &dark)
{
    // Both ends have y = 0, so the colour varies along x alone. Callers pass the left and right
    // edge of the body: for the cup, 48 to 140, the highlight falls at 48 + 0.22 * 92, about 68.
    // The coordinates are those of the painter, so the shading turns along with a rotated object.
    QLinearGradient g(x0, 0, x1, 0);
    g.setColorAt(0.0, mid);
    g.setColorAt(0.22, light);
    g.setColorAt(0.55, mid);
    g.setColorAt(1.0, dark);
    return g;
}

// Shades a body in the face's own colours, with the plain accent as the middle tone between its
// light and dark variants.
QBrush cylinder(double x0, double x1, const Ink &k)
{
    return cylinder(x0, x1, k.light, k.a, k.dark);
}

// Uses the same highlight position as the coloured bodies, so metal and painted parts appear lit
// from the same side.
QBrush steel(double x0, double x1)
{
    return cylinder(x0, x1, kSteelLight, kSteel, kSteelDark);
}

// The counterpart of cylinder() for shapes lit from above: x is the same at both ends, so the
// colour changes with height alone. Callers pass the top and bottom of the shape.
QBrush vertical(double y0, double y1, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    return g;
}

// A soft oval shadow on the "ground" below an object.
void groundShadow(QPainter &p, QPointF c, double rx, double ry)
{
    // The gradient is circular, so the painter is squashed instead: the cup's shadow of 70 by 10
    // is a circle of radius 70 scaled by 10/70 in y. Moving to the centre first keeps that scaling
    // from shifting the shadow. rx must not be zero.
    p.save();
    p.translate(c);
    p.scale(1.0, ry / rx);
    QRadialGradient g(QPointF(0, 0), rx);
    g.setColorAt(0.0, QColor(0, 0, 0, 60));
    g.setColorAt(0.7, QColor(0, 0, 0, 28));
    // Fully transparent at the rim, where the filled circle ends too, so the shadow has no visible
    // edge.
    g.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillPath(circle(QPointF(0, 0), rx), g);
    p.restore();
}

// A glossy highlight stroke.
void shine(QPainter &p, const QPainterPath &path, double width, int alpha = 150)
{
    // Callers draw this after the fill of the object, since it is a translucent white stroke that
    // needs the colour beneath it. A higher alpha gives a harder gloss, as on the bulb with 200.
    strokePath(p, path, QColor(255, 255, 255, alpha), width);
}

// Turns two points into a path for shine() and tube(), which take paths, where strokeLine() takes
// the points themselves.
QPainterPath line(QPointF a, QPointF b)
{
    QPainterPath path(a);
    path.lineTo(b);
    return path;
}

// A stroke with an outline: first the outline colour, wider, then the fill.
void tube(QPainter &p, const QPainterPath &path, const QColor &fill, const QColor &outline,
          double width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    // The outline pass is 2 * 4.5 * 0.8 = 7.2 wider than the fill, which leaves 3.6 showing on
    // each side. The whole path is outlined before any of it is filled, so tubes that meet in one
    // path join without a dark line across the joint. With a flat cap both passes stop at the same
    // place, and the ends get no border.
    strokePath(p, path, outline, width + 2 * W * 0.8, cap);
    strokePath(p, path, fill, width, cap);
}

// The point given is the top, not the centre: the drop hangs 2.6 * r below it. With r = 5 and a
// tip at y = 126 it ends at y = 139.
QPainterPath teardrop(QPointF tip, double r)
{
    // Tip on top, round belly below.
    QPainterPath path(tip);
    path.cubicTo(tip + QPointF(r * 0.4, r * 1.2), tip + QPointF(r * 1.1, r * 1.6),
                 tip + QPointF(0, r * 2.6));
    // Mirrors the first curve with negated x offsets and runs back up to the tip, so both halves
    // have to be changed together to stay symmetric.
    path.cubicTo(tip + QPointF(-r * 1.1, r * 1.6), tip + QPointF(-r * 0.4, r * 1.2), tip);
    path.closeSubpath();
    return path;
}

// Each side uses the centre as its control point, which pulls it inwards and leaves four sharp
// tips. With r = 9 the middle of a side lies just 2.25 units from the centre in x and in y, while
// the tips reach 9.
QPainterPath sparkle(QPointF c, double r)
{
    QPainterPath path(c + QPointF(0, -r));
    path.quadTo(c, c + QPointF(r, 0));
    path.quadTo(c, c + QPointF(0, r));
    path.quadTo(c, c + QPointF(-r, 0));
    path.quadTo(c, c + QPointF(0, -r));
    path.closeSubpath();
    return path;
}

// ---------------------------------------------------------------- 1 Tasse
void drawCup(QPainter &p, const Ink &k)
{
    // Parts are painted from back to front, as in the other draw functions, and later ones hide
    // the joints of earlier ones. Changing the order changes what appears to be in front.
    groundShadow(p, {98, 166}, 70, 10);

    // Saucer.
    fillStroke(p, ellipse({96, 158}, 64, 12), vertical(146, 170, kWhite, QColor(0xDD, 0xD8, 0xD0)),
               k.line, W);
    strokePath(p, ellipse({96, 156}, 40, 6), QColor(0xC9, 0xC2, 0xB8), 2);

    // Handle, behind the body.
    const QPainterPath handle = ellipse({136, 108}, 25, 27).subtracted(ellipse({136, 108}, 12, 14));
    // The ring spans x from 111 to 161 and the body reaches about 140, so the body painted next
    // hides its left part and the handle seems to grow out of the cup.
    fillStroke(p, handle, k.dark, k.line, W);

    QPainterPath body;
    body.moveTo(48, 64);
    body.lineTo(140, 64);
    body.lineTo(137, 138);
    body.quadTo(136, 156, 118, 156);
    body.lineTo(70, 156);
    body.quadTo(52, 156, 51, 138);
    body.closeSubpath();
    fillStroke(p, body, cylinder(48, 140, k), k.line, W);

    // White band with three dots.
    p.save();
    // The band and its lines run from 40 to 150, wider than the cup. The clip trims them to the
    // slanted sides, so they need no end points fitted to the outline.
    p.setClipPath(body);
    p.fillRect(QRectF(40, 96, 110, 18), mix(kWhite, k.pale, 0.3));
    strokeLine(p, {40, 96}, {150, 96}, k.line, 2.5);
    strokeLine(p, {40, 114}, {150, 114}, k.line, 2.5);
    for (double x : {72.0, 94.0, 116.0})
        p.fillPath(circle({x, 105}, 4.5), k.a);
    // The clip has to end here, because the rim reaches up to y = 54 while the body starts at 64;
    // its upper half would be cut away.
    p.restore();

    // Rim with coffee.
    fillStroke(p, ellipse({94, 64}, 46, 10), kWhite, k.line, W);
    // Centred 2 units below the rim and smaller than it, so about 5 units of white show at the
    // back and 1 at the front, as when looking down into a cup.
    p.fillPath(ellipse({94, 66}, 39, 7), QColor(0x5C, 0x35, 0x20));
    p.fillPath(ellipse({86, 65}, 14, 2.5), QColor(0x8A, 0x5A, 0x3A));

    shine(p, line({62, 78}, {64, 140}), 6, 120);

    // Steam.
    const QColor steam(0xB4, 0xAC, 0xA6);
    for (double x : {76.0, 96.0, 116.0}) {
        QPainterPath s({x, 52});
        // The control points lie on opposite sides of x, which bends the stroke into an S that
        // starts and ends on the same vertical line.
        s.cubicTo(x - 10, 44, x + 10, 36, x, 26);
        strokePath(p, s, steam, 5);
    }
}

// ---------------------------------------------------------------- 2 Gluehbirne
void drawBulb(QPainter &p, const Ink &k)
{
    groundShadow(p, {100, 178}, 34, 6);

    const QPointF c(100, 74);
    const QColor ray = mix(k.a, QColor(0xF0, 0x6A, 0x00), 0.55);
    // Seven rays in steps of 30 degrees from -90 to 90. Zero points straight up because y grows
    // downwards and the direction is (sin, -cos); i = 3 gives (1, 0), a ray from x = 156 to 172.
    // The lower half stays free for the screw base.
    for (int i = -3; i <= 3; ++i) {
        const double ang = i * 30.0 * M_PI / 180.0;
        const QPointF dir(std::sin(ang), -std::cos(ang));
        strokeLine(p, c + dir * 56, c + dir * 72, ray, 6);
    }

    // Closing the path gives a straight edge at the neck, y = 132. The first ring of the screw
    // base starts at that height and overlaps it.
    QPainterPath glass;
    glass.moveTo(82, 132);
    glass.cubicTo(82, 114, 54, 104, 54, 76);
    glass.cubicTo(54, 48, 76, 30, 100, 30);
    glass.cubicTo(124, 30, 146, 48, 146, 76);
    glass.cubicTo(146, 104, 118, 114, 118, 132);
    glass.closeSubpath();
    // The bright centre sits up and to the left of the bulb's middle, on the same side as the
    // highlight stroke below.
    QRadialGradient g(QPointF(88, 62), 70);
    g.setColorAt(0.0, QColor(0xFF, 0xFB, 0xE0));
    g.setColorAt(0.45, QColor(0xFF, 0xDE, 0x55));
    g.setColorAt(1.0, k.a);
    fillStroke(p, glass, g, k.line, W);

    // Filament on two wires.
    const QColor wire(0x8A, 0x4B, 0x08);
    strokePath(p, line({92, 132}, {90, 92}), wire, 3);
    strokePath(p, line({108, 132}, {110, 92}), wire, 3);
    QPainterPath coil({90, 92});
    // Every loop starts where the last one ended and moves 4 units on. Five loops cover 20, from x
    // = 90 to 110, which is where the second wire ends; a different count or step would leave the
    // coil short of it or beyond it.
    for (int i = 0; i < 5; ++i) {
        const double x = 90 + i * 4;
        coil.cubicTo(x + 1, 80, x + 5, 80, x + 4, 92);
    }
    strokePath(p, coil, wire, 3);

    QPainterPath hl({68, 84});
    hl.cubicTo(64, 64, 74, 48, 90, 42);
    shine(p, hl, 7, 200);

    // Screw base.
    for (int i = 0; i < 3; ++i)
        fillStroke(p, roundRect(QRectF(80, 132 + i * 10, 40, 11), 4), steel(80, 120), k.line, 3);
    // Starts at y = 163, exactly where the third ring ends (132 + 2 * 10 + 11).
    fillStroke(p, roundRect(QRectF(89, 163, 22, 10), 4), kCharcoal, k.line, 3);
}

// ---------------------------------------------------------------- 3 Regenschirm
void drawUmbrella(QPainter &p, const Ink &k)
{
    groundShadow(p, {98, 174}, 50, 7);

    const QColor drop = QColor(0x7C, 0xB8, 0xF0);
    for (QPointF pt : {QPointF(34, 126), QPointF(150, 138), QPointF(58, 150), QPointF(166, 116)})
        fillStroke(p, teardrop(pt, 5), drop, k.line, 2);

    const QPointF apex(100, 38);
    // The five points where the canopy meets the rim, left to right. The scallops, the lighter
    // panels and the ribs all index this array, so they stay aligned when a value changes. The
    // outer curves of the canopy repeat 30 and 170 as literals.
    const std::array<double, 5> xs = {30, 65, 100, 135, 170};
    const double rimY = 104;

    QPainterPath canopy;
    canopy.moveTo(xs[0], rimY);
    canopy.cubicTo(30, 62, 62, 38, 100, 38);
    canopy.cubicTo(138, 38, 170, 62, 170, rimY);
    // Runs back from right to left, one scallop per pair of neighbouring points. The control point
    // is 14 above the rim, and a quadratic curve goes half that far, so each scallop rises 7
    // units, from 104 to 97.
    for (int i = 4; i > 0; --i)
        canopy.quadTo((xs[i] + xs[i - 1]) / 2, rimY - 14, xs[i - 1], rimY);
    canopy.closeSubpath();

    // Shaft and hooked handle.
    QPainterPath shaft({100, 96});
    shaft.lineTo(100, 154);
    // Starts at 0 degrees, the right-hand end of the box at (100, 154), where the shaft stops. The
    // negative sweep is clockwise, so the hook passes through the bottom and comes up at (76,
    // 154).
    shaft.arcTo(QRectF(76, 142, 24, 24), 0, -180);
    // Painted before the canopy, whose rim point at x = 100 lies 8 units below the top of the
    // shaft and so covers its end.
    tube(p, shaft, QColor(0x9A, 0x64, 0x38), k.line, 6);

    p.fillPath(canopy, k.a);
    // Alternate panels lighter; ribs bow outwards.
    const std::array<QPointF, 5> ctrl = {QPointF(30, 60), QPointF(66, 46), QPointF(100, 38),
                                         QPointF(134, 46), QPointF(170, 60)};
    p.save();
    p.setClipPath(canopy);
    // The second and fourth panels. Each wedge reads entry i + 1 as well, so 3 is the highest
    // index allowed with five points. The wedges run 4 units past the rim and rely on the clip to
    // give them the scalloped lower edge.
    for (int i : {1, 3}) {
        QPainterPath wedge(apex);
        wedge.quadTo(ctrl[i], {xs[i], rimY + 4});
        wedge.lineTo(xs[i + 1], rimY + 4);
        wedge.quadTo(ctrl[i + 1], apex);
        p.fillPath(wedge, k.light);
    }
    // Just the three inner ribs; the two outer ones coincide with the canopy outline. The middle
    // one comes out straight because its control point equals the apex.
    for (int i = 1; i < 4; ++i) {
        QPainterPath rib(apex);
        rib.quadTo(ctrl[i], {xs[i], rimY});
        strokePath(p, rib, k.line, 2.5);
    }
    p.restore();
    // Stroked after the clip is lifted. Inside it, the outer half of the line would be lost.
    strokePath(p, canopy, k.line, W);
    QPainterPath hl({44, 84});
    hl.cubicTo(48, 66, 60, 54, 74, 48);
    shine(p, hl, 5, 110);

    fillStroke(p, circle({100, 32}, 5), k.dark, k.line, 3);
}

// ---------------------------------------------------------------- 4 Fahrrad
void drawBicycle(QPainter &p, const Ink &k)
{
    groundShadow(p, {100, 166}, 82, 7);

    const QPointF rear(54, 128), front(146, 128), crank(96, 128);
    const QPointF seat(84, 86), head(132, 84), headLow(136, 98);
    const QColor tyre(0x2A, 0x2A, 0x30);

    for (QPointF c : {rear, front}) {
        // Each line is a full diameter, so eight of them give 16 spokes, 22.5 degrees apart. They
        // end at radius 27, beneath the rim ring drawn next.
        for (int i = 0; i < 8; ++i) {
            const double ang = i * M_PI / 8;
            const QPointF d(std::cos(ang) * 27, std::sin(ang) * 27);
            strokeLine(p, c - d, c + d, kSteelDark, 1.4);
        }
        strokePath(p, circle(c, 28), kSteel, 3);
        // The tyre covers radii from 28.5 to 35.5 and the rim from 26.5 to 29.5, so they overlap
        // by one unit and no gap opens between them.
        strokePath(p, circle(c, 32), tyre, 7);
        p.fillPath(circle(c, 4.5), kCharcoal);
    }

    // Frame tubes, outlined.
    QPainterPath frame;
    // Four subpaths in one path, so that tube() outlines all of them before filling any. Separate
    // calls would draw dark borders across the joints at saddle post, crank and head.
    frame.moveTo(rear);
    frame.lineTo(crank);
    frame.lineTo(seat);
    frame.lineTo(rear);
    frame.moveTo(seat);
    frame.lineTo(head);
    frame.lineTo(headLow);
    frame.lineTo(crank);
    frame.moveTo(headLow);
    frame.lineTo(front);
    frame.moveTo(seat);
    frame.lineTo(82, 76);
    tube(p, frame, k.a, k.line, 7);
    shine(p, line(seat + QPointF(4, -2), head + QPointF(-6, -2)), 2, 140);

    // Handlebar and stem.
    QPainterPath bar(head);
    bar.lineTo(128, 68);
    bar.lineTo(144, 64);
    tube(p, bar, kCharcoal, k.line, 5);

    // Saddle.
    QPainterPath saddle({66, 74});
    saddle.quadTo(80, 66, 98, 71);
    saddle.lineTo(98, 77);
    saddle.quadTo(80, 80, 66, 79);
    saddle.closeSubpath();
    fillStroke(p, saddle, tyre, k.line, 2.5);

    // Crank and pedal.
    fillStroke(p, circle(crank, 9), steel(87, 105), k.line, 3);
    // Ends at (106, 142), inside the pedal drawn next, which hides the end of the arm.
    strokeLine(p, crank, crank + QPointF(10, 14), kCharcoal, 4);
    fillStroke(p, roundRect(QRectF(100, 140, 16, 6), 2), kCharcoal, k.line, 2);
}

// ---------------------------------------------------------------- 5 Rakete
void drawRocket(QPainter &p, const Ink &k)
{
    for (QPointF pt : {QPointF(36, 40), QPointF(160, 150), QPointF(48, 150), QPointF(166, 50)})
        p.fillPath(sparkle(pt, 9), k.light);

    p.save();
    // Read these from the last call to the first: the rocket is drawn upright, its point (100,
    // 104) goes to the origin, is scaled and turned clockwise, and ends up at (100, 100). The nose
    // at (100, 18) thus lands near (144, 37). The sparkles above were drawn before this and stay
    // upright.
    p.translate(100, 100);
    p.rotate(35);
    p.scale(0.9, 0.9);
    p.translate(-100, -104);

    // Flame.
    QPainterPath flame({84, 144});
    flame.cubicTo(84, 164, 96, 176, 100, 192);
    flame.cubicTo(104, 176, 116, 164, 116, 144);
    flame.closeSubpath();
    fillStroke(p, flame, QColor(0xFF, 0x8A, 0x1F), k.line, 3);
    QPainterPath inner({91, 144});
    inner.cubicTo(91, 158, 98, 166, 100, 176);
    inner.cubicTo(102, 166, 109, 158, 109, 144);
    inner.closeSubpath();
    p.fillPath(inner, QColor(0xFF, 0xDA, 0x4A));

    // Fins.
    const QPainterPath left = polygon({{80, 104}, {52, 140}, {54, 154}, {82, 140}});
    const QPainterPath right = polygon({{120, 104}, {148, 140}, {146, 154}, {118, 140}});
    fillStroke(p, left, k.a, k.line, W);
    fillStroke(p, right, k.dark, k.line, W);

    // Nozzle.
    fillStroke(p, polygon({{86, 138}, {114, 138}, {110, 150}, {90, 150}}), steel(86, 114), k.line, 3);

    QPainterPath body({100, 18});
    body.cubicTo(126, 38, 130, 84, 124, 142);
    body.lineTo(76, 142);
    body.cubicTo(70, 84, 74, 38, 100, 18);
    body.closeSubpath();
    // Filled without an outline for now. The coloured bands come next, clipped to the hull, and
    // the outline follows last so that they can't paint over it.
    p.fillPath(body, cylinder(70, 130, kWhite, QColor(0xEC, 0xEC, 0xF2), QColor(0xB8, 0xBA, 0xC8)));
    p.save();
    p.setClipPath(body);
    p.fillRect(QRectF(60, 0, 80, 48), cylinder(70, 130, k));
    p.fillRect(QRectF(60, 124, 80, 20), cylinder(70, 130, k));
    strokeLine(p, {60, 48}, {140, 48}, k.line, 3);
    strokeLine(p, {60, 124}, {140, 124}, k.line, 3);
    p.restore();
    strokePath(p, body, k.line, W);

    // Porthole.
    QRadialGradient glass(QPointF(95, 80), 18);
    glass.setColorAt(0.0, QColor(0xCF, 0xEE, 0xFF));
    glass.setColorAt(1.0, QColor(0x2F, 0x7D, 0xD0));
    // An outer steel ring of radius 15 with the glass of radius 10 on top leaves a metal frame 5
    // units wide.
    fillStroke(p, circle({100, 86}, 15), steel(84, 116), k.line, 3);
    fillStroke(p, circle({100, 86}, 10), glass, k.line, 2);
    p.fillPath(circle({96, 82}, 3), kWhite);
    shine(p, line({84, 60}, {82, 116}), 4, 170);
    p.restore();
}

// ---------------------------------------------------------------- 6 Gitarre
void drawGuitar(QPainter &p, const Ink &k)
{
    groundShadow(p, {112, 172}, 48, 7);

    p.save();
    // The same scheme as for the rocket: the guitar is drawn upright, and its point (100, 92) is
    // moved to the centre of the card after a turn of 32 degrees to the left.
    p.translate(100, 100);
    p.rotate(-32);
    p.scale(0.98, 0.98);
    p.translate(-100, -92);

    const QColor wood(0x6B, 0x42, 0x22);
    // Neck and head.
    fillStroke(p, polygon({{90, 6}, {110, 6}, {112, 26}, {88, 26}}), wood, k.line, 3);
    for (double y : {11.0, 20.0}) {
        fillStroke(p, circle({84, y}, 3.5), kSteel, k.line, 2);
        fillStroke(p, circle({116, y}, 3.5), kSteel, k.line, 2);
    }
    fillStroke(p, QPainterPath(roundRect(QRectF(93, 24, 14, 80), 2)), QColor(0x4A, 0x2C, 0x16), k.line, 3);
    // The frets continue below y = 68, where the upper circle of the body begins. The body is
    // painted afterwards and covers that part of the neck.
    for (double y = 34; y < 96; y += 11)
        strokeLine(p, {94, y}, {106, y}, QColor(0xC8, 0xC8, 0xCC), 1.5, Qt::FlatCap);

    // Joining the circles first gives fillStroke() one silhouette with a waist. Drawn one by one,
    // they would show an outline through the middle of the body.
    QPainterPath body = circle({100, 140}, 38).united(circle({100, 96}, 28));
    fillStroke(p, body, cylinder(62, 138, k), k.line, W);

    // Pick guard, sound hole, bridge.
    QPainterPath guard({110, 114});
    guard.cubicTo(128, 116, 130, 136, 116, 140);
    guard.cubicTo(112, 130, 112, 124, 110, 114);
    p.fillPath(guard, withAlpha(k.dark, 200));
    fillStroke(p, circle({100, 114}, 12), QColor(0x2E, 0x1A, 0x0C), k.line, 2);
    strokePath(p, circle({100, 114}, 16), withAlpha(kCream, 230), 2.5);
    fillStroke(p, roundRect(QRectF(84, 148, 32, 8), 3), wood, k.line, 2);

    // Four strings at x = 96, 98.7, 101.4 and 104.1, all within the neck, which spans 93 to 107.
    // They come after the sound hole and the bridge so that they cross both, and they end at half
    // the height of the bridge.
    for (int i = 0; i < 4; ++i) {
        const double x = 96 + i * 2.7;
        strokeLine(p, {x, 12}, {x, 152}, QColor(0xF4, 0xEE, 0xE0), 0.9, Qt::FlatCap);
    }
    QPainterPath hl({72, 128});
    hl.cubicTo(72, 144, 80, 160, 92, 168);
    shine(p, hl, 5, 120);
    p.restore();
}

// ---------------------------------------------------------------- 7 Segelboot
void drawSailboat(QPainter &p, const Ink &k)
{
    const QColor sailLine = k.line;

    // Mast and flag.
    strokePath(p, line({100, 24}, {100, 126}), QColor(0x7A, 0x4E, 0x2A), 5);
    fillStroke(p, polygon({{100, 20}, {120, 26}, {100, 32}}), QColor(0xF2, 0x6B, 0x4F), sailLine, 2.5);

    QPainterPath main({106, 30});
    main.cubicTo(128, 56, 150, 88, 158, 116);
    main.lineTo(106, 116);
    main.closeSubpath();
    fillStroke(p, main, cylinder(106, 158, kWhite, QColor(0xF4, 0xF4, 0xF6), QColor(0xD2, 0xD6, 0xDE)),
               sailLine, W);
    p.save();
    p.setClipPath(main);
    // Wider than the sail, so the clip cuts it along the curved edge. It also covers the inner
    // half of the outline, which is why the sail is stroked again below.
    p.fillRect(QRectF(100, 76, 70, 14), k.a);
    p.restore();
    strokePath(p, main, sailLine, W);

    QPainterPath jib({94, 40});
    jib.lineTo(94, 116);
    jib.lineTo(46, 116);
    jib.cubicTo(60, 90, 78, 64, 94, 40);
    jib.closeSubpath();
    fillStroke(p, jib, cylinder(46, 94, kWhite, QColor(0xF4, 0xF4, 0xF6), QColor(0xD8, 0xDC, 0xE2)),
               sailLine, W);

    QPainterPath hull({30, 124});
    hull.lineTo(170, 124);
    hull.cubicTo(162, 142, 150, 152, 132, 154);
    hull.lineTo(68, 154);
    hull.cubicTo(50, 152, 38, 142, 30, 124);
    hull.closeSubpath();
    fillStroke(p, hull, vertical(124, 154, k.a, k.dark), k.line, W);
    strokeLine(p, {42, 134}, {158, 134}, kWhite, 3);

    // Waves.
    const QColor wave(0x3E, 0x9D, 0xDB);
    // The second row is 22 units shorter at each end, so the water tapers downwards.
    for (int row = 0; row < 2; ++row) {
        const double y = 164 + row * 12;
        const double x0 = 26 + row * 22, x1 = 174 - row * 22;
        QPainterPath w({x0, y});
        // Whole waves of 18 units are added while the start lies before the end mark, so a row may
        // run past x1 by less than one wave. The first row goes from 26 to 188 although x1 is 174;
        // the second goes from 48 to 156.
        for (double x = x0; x < x1 - 1; x += 18)
            w.cubicTo(x + 6, y - 7, x + 12, y + 7, x + 18, y);
        strokePath(p, w, wave, 5);
    }
}

// ---------------------------------------------------------------- 8 Schluessel
void drawKey(QPainter &p, const Ink &k)
{
    groundShadow(p, {104, 164}, 58, 7);

    p.save();
    // The key is drawn lying flat with its bow on the left, then turned 40 degrees clockwise about
    // (98, 104), which lands on (100, 96).
    p.translate(100, 96);
    p.rotate(40);
    p.translate(-98, -104);

    // All solid parts are merged into a single path before anything is painted, so the outline
    // follows the whole key and no seams appear between bow, shank, collars and bit.
    QPainterPath key = circle({50, 100}, 32);
    key = key.united(roundRect(QRectF(76, 92, 100, 16), 5));
    key = key.united(roundRect(QRectF(84, 85, 9, 30), 3.5));
    key = key.united(roundRect(QRectF(98, 88, 7, 24), 3));
    QPainterPath bit({136, 104});
    bit.lineTo(174, 104);
    bit.lineTo(174, 134);
    bit.lineTo(164, 134);
    bit.lineTo(164, 124);
    bit.lineTo(156, 124);
    bit.lineTo(156, 136);
    bit.lineTo(146, 136);
    bit.lineTo(146, 122);
    bit.lineTo(136, 122);
    bit.closeSubpath();
    key = key.united(bit);
    // Trefoil hole in the bow.
    QPainterPath hole = circle({50, 86}, 9).united(circle({38, 106}, 9)).united(circle({62, 106}, 9))
                            .united(circle({50, 100}, 8));
    // Cut out after the union. A part added later that overlapped the hole would fill it again.
    // Being a real opening, it lets the card show through.
    key = key.subtracted(hole);
    key = key.simplified();

    // The range is the key's own height: the bow begins at 100 - 32 = 68 and the longest tooth
    // ends at 136.
    QLinearGradient g(0, 68, 0, 136);
    g.setColorAt(0.0, k.light);
    g.setColorAt(0.45, k.a);
    g.setColorAt(1.0, k.dark);
    fillStroke(p, key, g, k.line, W);
    shine(p, line({80, 96}, {170, 96}), 3, 170);
    QPainterPath arc({26, 92});
    arc.cubicTo(28, 80, 36, 74, 44, 72);
    shine(p, arc, 4, 170);
    p.restore();
}

// ---------------------------------------------------------------- 9 Wecker
void drawAlarmClock(QPainter &p, const Ink &k)
{
    groundShadow(p, {100, 170}, 56, 7);
    const QPointF c(100, 108);

    // Legs.
    tube(p, line({70, 146}, {58, 166}), kCharcoal, k.line, 6);
    tube(p, line({130, 146}, {142, 166}), kCharcoal, k.line, 6);

    // Bells and hammer.
    for (int side : {-1, 1}) {
        p.save();
        // Each bell is drawn around its own origin and then moved and tilted. The sign of side
        // mirrors both steps, so the bells lean outwards in opposite directions.
        p.translate(100 + side * 36, 58);
        p.rotate(side * 38);
        QPainterPath dome({-22, 0});
        // Begins at the left end, 180 degrees, and sweeps clockwise over the top to the right end.
        // Closing the path adds the flat underside.
        dome.arcTo(QRectF(-22, -22, 44, 44), 180, -180);
        dome.closeSubpath();
        fillStroke(p, dome, cylinder(-22, 22, k), k.line, W);
        fillStroke(p, circle({0, -24}, 4.5), kCharcoal, k.line, 2);
        p.restore();
    }
    tube(p, line({100, 58}, {100, 44}), kCharcoal, k.line, 4);
    fillStroke(p, circle({100, 42}, 6), kSteel, k.line, 2.5);

    // Ringing marks.
    for (int side : {-1, 1}) {
        const QPointF bc(100 + side * 40, 56);
        for (int i = 0; i < 2; ++i) {
            const double r = 30 + i * 8;
            const QRectF box(bc.x() - r, bc.y() - r, 2 * r, 2 * r);
            // Angles count anticlockwise from three o'clock. The right arc covers 12 to 62 degrees
            // and the left one 118 to 168, its mirror image, so both use the same sweep of 50.
            const double start = side < 0 ? 118 : 12;
            QPainterPath arc;
            // Puts the start point on the arc. Without it, arcTo() would first draw a line from
            // the path's origin at (0, 0).
            arc.arcMoveTo(box, start);
            arc.arcTo(box, start, 50);
            strokePath(p, arc, withAlpha(k.dark, 150), 3.5);
        }
    }

    fillStroke(p, circle(c, 50), cylinder(50, 150, k), k.line, W);
    fillStroke(p, circle(c, 39), QBrush(QColor(0xFF, 0xFD, 0xF7)), k.line, 3);

    // Twelve marks, clockwise from the top. Every third one starts further in, at 28 instead of
    // 31, and is thicker; all end at radius 35.
    for (int i = 0; i < 12; ++i) {
        const double ang = i * M_PI / 6;
        const QPointF d(std::sin(ang), -std::cos(ang));
        const bool major = i % 3 == 0;
        strokeLine(p, c + d * (major ? 28 : 31), c + d * 35, k.line, major ? 4 : 2.2);
    }
    // Ten past ten.
    strokeLine(p, c, c + QPointF(-18, -10), kInk, 5.5);
    // The minute hand: longer and thinner than the hour hand above. It points about 54 degrees
    // from the top, close to the 10 minute mark.
    strokeLine(p, c, c + QPointF(22, -16), kInk, 4);
    strokeLine(p, c + QPointF(-6, 8), c + QPointF(14, -22), k.a, 2);
    // Drawn after the three hands so that it hides the place where they cross.
    fillStroke(p, circle(c, 4.5), k.a, kInk, 2);

    QPainterPath hl;
    hl.arcMoveTo(QRectF(c.x() - 44, c.y() - 44, 88, 88), 120);
    hl.arcTo(QRectF(c.x() - 44, c.y() - 44, 88, 88), 120, 50);
    shine(p, hl, 4, 170);
}

// ---------------------------------------------------------------- 10 Kamera
void drawCamera(QPainter &p, const Ink &k)
{
    groundShadow(p, {100, 164}, 76, 8);

    // The viewfinder housing and the red button reach below y = 64, where the body starts. The
    // body is painted later and covers their lower edges, so they look set into it.
    fillStroke(p, roundRect(QRectF(68, 46, 58, 30), 7), vertical(46, 76, QColor(0x4A, 0x50, 0x5E), kCharcoal),
               k.line, W);
    fillStroke(p, roundRect(QRectF(86, 54, 22, 12), 3), QColor(0xCB, 0xE3, 0xF6), k.line, 2.5);
    fillStroke(p, roundRect(QRectF(136, 52, 22, 14), 4), QColor(0xE2, 0x4A, 0x42), k.line, 3);

    const QPainterPath body = roundRect(QRectF(26, 64, 148, 92), 14);
    fillStroke(p, body, vertical(64, 156, k.light, k.dark), k.line, W);
    p.save();
    p.setClipPath(body);
    // Extends past both sides of the body, and the clip cuts it to shape.
    p.fillRect(QRectF(20, 86, 160, 52), QColor(0x2C, 0x33, 0x3E));
    // Grip texture: a few fine dots.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j)
            p.fillPath(circle({36.0 + i * 6, 94.0 + j * 12}, 1.2), QColor(255, 255, 255, 40));
    p.restore();
    strokeLine(p, {30, 86}, {170, 86}, k.line, 2.5, Qt::FlatCap);
    strokeLine(p, {30, 138}, {170, 138}, k.line, 2.5, Qt::FlatCap);
    fillStroke(p, roundRect(QRectF(38, 72, 24, 10), 3), kSteelLight, k.line, 2.5);

    const QPointF c(108, 112);
    // Nested discs of radius 38, 29 and 21 share one centre, each leaving a ring of the one
    // beneath. The steel ring is 9 units wide.
    fillStroke(p, circle(c, 38), steel(70, 146), k.line, W);
    fillStroke(p, circle(c, 29), QBrush(QColor(0x1D, 0x22, 0x2D)), k.line, 2.5);
    QRadialGradient lens(c + QPointF(-6, -6), 26);
    lens.setColorAt(0.0, QColor(0x7F, 0xC4, 0xFF));
    lens.setColorAt(0.5, QColor(0x22, 0x4C, 0x8E));
    lens.setColorAt(1.0, QColor(0x0A, 0x12, 0x24));
    p.fillPath(circle(c, 21), lens);
    p.fillPath(circle(c + QPointF(-8, -8), 5.5), QColor(255, 255, 255, 220));
    p.fillPath(circle(c + QPointF(9, 9), 2.5), QColor(255, 255, 255, 160));
}

// ---------------------------------------------------------------- 11 Schere
void drawScissors(QPainter &p, const Ink &k)
{
    groundShadow(p, {100, 178}, 50, 6);
    const QPointF pivot(100, 98);

    // Draws one half with the pivot as its origin, handle below and blade above. The halves share
    // this code, so a change of shape keeps them symmetric.
    auto half = [&](bool mirrored) {
        p.save();
        p.translate(pivot);
        // The flip below acts on the shape before this turn does. Together with the opposite angle
        // this makes one half the exact mirror image of the other about the vertical through the
        // pivot.
        p.rotate(mirrored ? -17 : 17);
        if (mirrored)
            p.scale(-1, 1);
        // Handle ring and shank.
        QPainterPath ring = ellipse({0, 60}, 24, 19).subtracted(ellipse({0, 60}, 13.5, 9.5));
        ring = ring.united(roundRect(QRectF(-7, 4, 14, 42), 5));
        // The rear half gets a flat dark colour instead of the shaded one, so that the two rings
        // can be told apart where they come close.
        fillStroke(p, ring, mirrored ? QBrush(k.dark) : cylinder(-21, 21, k), k.line, W);
        // Blade.
        QPainterPath blade({-8, 10});
        blade.lineTo(-8, -36);
        blade.quadTo(-7, -62, 1, -80);
        blade.quadTo(12, -54, 12, -20);
        blade.lineTo(10, 10);
        blade.closeSubpath();
        fillStroke(p, blade, steel(-8, 12), k.line, W);
        shine(p, line({-2, -10}, {-1, -58}), 2.5, 200);
        p.restore();
    };
    // The mirrored half goes first and therefore lies underneath where the blades cross. The screw
    // then covers the crossing.
    half(true);
    half(false);
    fillStroke(p, circle(pivot, 6.5), steel(93, 107), k.line, 3);
    strokeLine(p, pivot + QPointF(-3, -3), pivot + QPointF(3, 3), k.line, 1.8);
}

// ---------------------------------------------------------------- 12 Buch
void drawBook(QPainter &p, const Ink &k)
{
    groundShadow(p, {100, 170}, 80, 8);

    QPainterPath cover({100, 82});
    cover.cubicTo(74, 66, 44, 62, 22, 70);
    cover.lineTo(22, 156);
    cover.cubicTo(48, 150, 76, 152, 100, 166);
    cover.cubicTo(124, 152, 152, 150, 178, 156);
    cover.lineTo(178, 70);
    cover.cubicTo(156, 62, 126, 66, 100, 82);
    cover.closeSubpath();
    fillStroke(p, cover, vertical(62, 166, k.a, k.dark), k.line, W);

    // Bookmark ribbon hanging out below.
    fillStroke(p, polygon({{104, 150}, {113, 150}, {113, 184}, {108.5, 178}, {104, 184}}),
               QColor(0xF2, 0xB1, 0x34), k.line, 2.5);

    // Builds one page outwards from the spine at x = 100: side -1 gives the left page, 1 the
    // right, and dy moves the whole page down.
    auto page = [&](double side, double dy) {
        QPainterPath pg({100, 76 + dy});
        pg.cubicTo(100 + side * 22, 58 + dy, 100 + side * 48, 56 + dy, 100 + side * 70, 62 + dy);
        pg.lineTo(100 + side * 70, 146 + dy);
        pg.cubicTo(100 + side * 48, 140 + dy, 100 + side * 22, 142 + dy, 100, 156 + dy);
        pg.closeSubpath();
        return pg;
    };
    for (int side : {-1, 1}) {
        // A darker page 5 units lower, painted first. The page above leaves just its lower edge
        // visible, which suggests a stack of leaves.
        fillStroke(p, page(side, 5), QColor(0xE8, 0xE0, 0xCE), k.line, 2.5);
        // Runs from the spine to the outer edge, with its direction flipped by side, so the dark
        // stop forms the shadow of the fold on both pages.
        QLinearGradient g(100, 0, 100 + side * 70, 0);
        g.setColorAt(0.0, QColor(0xDD, 0xD4, 0xC0));
        g.setColorAt(0.18, QColor(0xFF, 0xFC, 0xF3));
        g.setColorAt(1.0, QColor(0xFA, 0xF5, 0xE8));
        fillStroke(p, page(side, 0), g, k.line, 3);
    }

    // Lines of text (just grey strokes) and a picture on the right page.
    const QColor text(0xB8, 0xB0, 0xA2);
    for (int i = 0; i < 7; ++i) {
        const double y = 78 + i * 10;
        // The last line is shorter, 28 instead of 48, and reads as the end of a paragraph.
        const double len = (i == 6) ? 28 : 48;
        QPainterPath l({40, y + 2});
        l.quadTo(40 + len / 2, y - 2, 40 + len, y + (i == 6 ? 0 : 4));
        strokePath(p, l, text, 3);
    }
    fillStroke(p, roundRect(QRectF(112, 74, 48, 34), 4), k.light, k.line, 2);
    p.fillPath(polygon({{114, 106}, {130, 88}, {142, 100}, {148, 94}, {158, 106}}), k.dark);
    p.fillPath(circle({148, 83}, 4), QColor(0xF2, 0xB1, 0x34));
    for (int i = 0; i < 3; ++i) {
        const double y = 118 + i * 10;
        QPainterPath l({112, y + 2});
        l.quadTo(136, y - 1, 158, y + 1);
        strokePath(p, l, text, 3);
    }
}

// ---------------------------------------------------------------- 13 Schreibtischlampe
void drawDeskLamp(QPainter &p, const Ink &k)
{
    // The shade sits at (128, 60) and points down and to the right.
    QTransform shadeT;
    // Kept as a separate transform because it serves twice: to find the opening of the shade for
    // the light beam, and later to draw the shade itself. Changing it moves both together.
    shadeT.translate(126, 60);
    shadeT.rotate(-42);
    // The ends of the shade's lower edge in card coordinates: (30, 36) becomes about (172, 67),
    // and (-30, 36) about (128, 107). The beam starts at these points.
    const QPointF mouthA = shadeT.map(QPointF(30, 36));
    const QPointF mouthB = shadeT.map(QPointF(-30, 36));

    // Light cone down to the desk.
    QPainterPath beam(mouthA);
    beam.lineTo(196, 150);
    beam.lineTo(196, 176);
    beam.lineTo(112, 176);
    beam.lineTo(mouthB);
    beam.closeSubpath();
    QLinearGradient bg(mouthB, QPointF(160, 176));
    bg.setColorAt(0.0, QColor(0xFF, 0xE0, 0x66, 170));
    bg.setColorAt(1.0, QColor(0xFF, 0xE0, 0x66, 20));
    p.save();
    // The beam runs out to x = 196. This clip holds it to the inner panel that paintCard() has
    // drawn.
    p.setClipPath(roundRect(QRectF(10, 10, 180, 180), 12));
    p.fillPath(beam, bg);
    p.restore();

    groundShadow(p, {72, 164}, 44, 6);

    // Base.
    QPainterPath base({38, 162});
    base.quadTo(40, 140, 72, 140);
    base.quadTo(104, 140, 106, 162);
    base.closeSubpath();
    fillStroke(p, base, cylinder(38, 106, k), k.line, W);

    // Arms with hinges.
    QPainterPath arms({72, 142});
    arms.lineTo(50, 96);
    arms.lineTo(118, 62);
    tube(p, arms, QColor(0x4A, 0x50, 0x5C), k.line, 6);
    // Tension spring alongside the upper arm.
    strokeLine(p, {58, 100}, {104, 77}, kSteelDark, 2.5);
    // Seven coils along the spring. The steps of 6 across and 3 up match the slope of the line
    // above, so each one is centred on it: from (62, 98) to (98, 80).
    for (int i = 0; i < 7; ++i) {
        const QPointF a(62 + i * 6, 98 - i * 3);
        strokeLine(p, a + QPointF(-1.5, -3), a + QPointF(1.5, 3), kSteelDark, 2);
    }

    // Shade.
    p.save();
    // The second argument combines this with the current transform. Without it, the scale set by
    // the caller would be replaced and the shade would have the wrong size and place on the image.
    p.setTransform(shadeT, true);
    QPainterPath shade({-12, -6});
    shade.lineTo(12, -6);
    shade.lineTo(30, 36);
    shade.quadTo(0, 46, -30, 36);
    shade.closeSubpath();
    p.fillPath(ellipse({0, 37}, 26, 6), QColor(0xFF, 0xEE, 0x9A));
    fillStroke(p, shade, cylinder(-30, 30, k), k.line, W);
    fillStroke(p, ellipse({0, 39}, 12, 4), QColor(0xFF, 0xF6, 0xC8), k.line, 2);
    fillStroke(p, roundRect(QRectF(-9, -16, 18, 12), 4), k.dark, k.line, 3);
    shine(p, line({-14, 4}, {-22, 30}), 3.5, 150);
    p.restore();

    // The hinges come last and cover the ends and bends of the arms.
    for (QPointF j : {QPointF(72, 142), QPointF(50, 96)})
        fillStroke(p, circle(j, 7), k.dark, k.line, 3);
}

// ---------------------------------------------------------------- 14 Giesskanne
void drawWateringCan(QPainter &p, const Ink &k)
{
    groundShadow(p, {94, 166}, 60, 7);

    // Water drops from the rose.
    const QColor drop(0x6C, 0xB6, 0xEE);
    for (QPointF pt : {QPointF(178, 94), QPointF(166, 108), QPointF(182, 120), QPointF(170, 132)})
        fillStroke(p, teardrop(pt, 4), drop, k.line, 1.8);

    // Handle behind the body.
    QPainterPath handle({60, 92});
    handle.cubicTo(56, 36, 130, 36, 126, 92);
    // The ends of the handle lie at y = 92, 6 units below the top edge of the body, which is
    // painted later and hides them.
    tube(p, handle, k.dark, k.line, 8);

    // Spout and rose.
    fillStroke(p, polygon({{120, 128}, {160, 74}, {168, 80}, {128, 142}}), cylinder(120, 168, k), k.line, W);
    p.save();
    p.translate(166, 72);
    p.rotate(-36);
    fillStroke(p, roundRect(QRectF(-14, -8, 28, 12), 4), k.light, k.line, W);
    for (int i = -2; i <= 2; ++i)
        p.fillPath(circle({i * 5.0, -2}, 1.3), k.line);
    p.restore();

    QPainterPath body = polygon({{58, 86}, {128, 86}, {136, 156}, {50, 156}});
    fillStroke(p, body, cylinder(50, 136, k), k.line, W);
    // Decorative band with a small flower.
    p.save();
    p.setClipPath(body);
    p.fillRect(QRectF(40, 108, 110, 24), mix(k.pale, kWhite, 0.4));
    p.restore();
    // The end points follow the slanted sides: at y = 108 the body reaches from about 55.5 to
    // 130.5, at y = 132 from about 52.7 to 133.3. Both lines need new ends if the body changes.
    strokeLine(p, {56, 108}, {131, 108}, k.line, 2.5, Qt::FlatCap);
    strokeLine(p, {53, 132}, {134, 132}, k.line, 2.5, Qt::FlatCap);
    const QPointF f(93, 120);
    // Five petals, 72 degrees apart at a distance of 6. Neighbouring centres are about 7 units
    // apart and the radius is 4.2, so the petals overlap and leave no gaps.
    for (int i = 0; i < 5; ++i) {
        const double ang = i * 2 * M_PI / 5;
        p.fillPath(circle(f + QPointF(std::sin(ang), -std::cos(ang)) * 6, 4.2), QColor(0xF2, 0x8C, 0x6A));
    }
    p.fillPath(circle(f, 3.5), QColor(0xF2, 0xC1, 0x34));
    // The opening, centred on the top edge and as wide as it (93 - 35 = 58, 93 + 35 = 128), so it
    // has to follow the body.
    fillStroke(p, ellipse({93, 86}, 35, 6), k.dark, k.line, W);
    shine(p, line({64, 96}, {60, 146}), 5, 130);
}

// ---------------------------------------------------------------- 15 Brille
void drawGlasses(QPainter &p, const Ink &k)
{
    groundShadow(p, {100, 156}, 76, 7);

    // Temples fold back into the picture.
    QPainterPath temples({30, 98});
    temples.lineTo(46, 50);
    temples.lineTo(58, 44);
    // Starts a second subpath for the right temple, the mirror image of the left about x = 100.
    temples.moveTo(170, 98);
    temples.lineTo(154, 50);
    temples.lineTo(142, 44);
    tube(p, temples, k.dark, k.line, 5);

    for (double x : {62.0, 138.0}) {
        const QPointF c(x, 108);
        QLinearGradient glass(x - 30, 80, x + 30, 136);
        glass.setColorAt(0.0, QColor(0xE4, 0xF4, 0xFF));
        glass.setColorAt(1.0, QColor(0x9C, 0xCB, 0xEE));
        // Reaches 2 units under the rim, whose opening is 28 by 25, so no card colour shows
        // between glass and frame.
        p.fillPath(ellipse(c, 30, 27), glass);
        p.save();
        // Trims the two reflections, which run out past the glass.
        p.setClipPath(ellipse(c, 30, 27));
        strokeLine(p, c + QPointF(-26, 6), c + QPointF(4, -30), QColor(255, 255, 255, 200), 7);
        strokeLine(p, c + QPointF(-14, 20), c + QPointF(16, -16), QColor(255, 255, 255, 150), 3);
        p.restore();
        const QPainterPath rim = ellipse(c, 36, 33).subtracted(ellipse(c, 28, 25));
        fillStroke(p, rim, cylinder(x - 36, x + 36, k), k.line, W);
    }
    // The rims reach x = 98 and x = 102, so the ends at 92 and 108 lie on top of them and the
    // bridge appears attached.
    QPainterPath bridge({92, 102});
    bridge.quadTo(100, 88, 108, 102);
    tube(p, bridge, k.a, k.line, 6);
}

// ---------------------------------------------------------------- 16 Bleistift
void drawPencil(QPainter &p, const Ink &k)
{
    // A written curl below the tip.
    QPainterPath curl({34, 170});
    curl.cubicTo(50, 150, 62, 182, 78, 162);
    curl.cubicTo(90, 148, 104, 176, 122, 160);
    strokePath(p, curl, QColor(0x55, 0x55, 0x60), 3);

    p.save();
    // The pencil is drawn lying flat with its tip on the left, then turned 45 degrees. The tip at
    // (24, 100) lands near (45, 151), just above the curl.
    p.translate(100, 96);
    p.rotate(-45);
    p.translate(-102, -100);

    const QColor wood(0xF3, 0xD2, 0xA2);
    fillStroke(p, polygon({{64, 86}, {64, 114}, {24, 100}}), wood, k.line, W);
    // The lead follows the edges of the wooden cone: at x = 38 the cone's half height is 14 * 14 /
    // 40 = 4.9, hence 95.1 and 104.9.
    p.fillPath(polygon({{38, 95.1}, {38, 104.9}, {24, 100}}), QColor(0x3A, 0x3A, 0x42));
    // Stroked again because the lead has covered the inner half of the outline at the tip.
    strokePath(p, polygon({{64, 86}, {64, 114}, {24, 100}}), k.line, W);

    const QPainterPath body = polygon({{64, 86}, {148, 86}, {148, 114}, {64, 114}});
    p.fillPath(body, k.a);
    // The light and dark strips, each 9 units high, leave 10 of the accent between them, which
    // gives three visible sides of the barrel.
    p.fillRect(QRectF(64, 86, 84, 9), k.light);
    p.fillRect(QRectF(64, 105, 84, 9), k.dark);
    strokeLine(p, {64, 95}, {148, 95}, withAlpha(k.line, 120), 1.5, Qt::FlatCap);
    strokeLine(p, {64, 105}, {148, 105}, withAlpha(k.line, 120), 1.5, Qt::FlatCap);
    // Scalloped edge where the paint ends on the wood.
    QPainterPath scallop({64, 86});
    // Each curve bulges 3 units past the edge, to x = 61. The joints at y = 95 and 105 meet the
    // lines between the three sides.
    scallop.quadTo(58, 90.5, 64, 95);
    scallop.quadTo(58, 100, 64, 105);
    scallop.quadTo(58, 109.5, 64, 114);
    scallop.closeSubpath();
    p.fillPath(scallop, k.a);
    strokePath(p, body, k.line, W);

    fillStroke(p, polygon({{148, 85}, {164, 85}, {164, 115}, {148, 115}}), steel(148, 164), k.line, W);
    strokeLine(p, {153, 86}, {153, 114}, kSteelDark, 1.5, Qt::FlatCap);
    strokeLine(p, {159, 86}, {159, 114}, kSteelDark, 1.5, Qt::FlatCap);
    QPainterPath eraser({164, 86});
    eraser.lineTo(174, 86);
    eraser.quadTo(182, 86, 182, 94);
    eraser.lineTo(182, 106);
    eraser.quadTo(182, 114, 174, 114);
    eraser.lineTo(164, 114);
    eraser.closeSubpath();
    fillStroke(p, eraser, vertical(86, 114, QColor(0xF7, 0xA8, 0xBC), QColor(0xD8, 0x6A, 0x88)), k.line, W);
    shine(p, line({70, 90}, {144, 90}), 2.5, 170);
    p.restore();
}

// ---------------------------------------------------------------- 17 Kopfhoerer
void drawHeadphones(QPainter &p, const Ink &k)
{
    groundShadow(p, {100, 170}, 72, 7);
    const QColor band(0x3A, 0x33, 0x42);

    QPainterPath arch({44, 112});
    arch.cubicTo(36, 28, 164, 28, 156, 112);
    // Flat ends carry no outline, but they lie at y = 112, beneath the ear cups painted below.
    tube(p, arch, band, k.line, 11, Qt::FlatCap);
    QPainterPath pad({64, 60});
    pad.cubicTo(84, 42, 116, 42, 136, 60);
    tube(p, pad, k.a, k.line, 8);
    QPainterPath hl({48, 88});
    hl.cubicTo(50, 70, 58, 58, 66, 50);
    shine(p, hl, 2.5, 120);

    // Musical note in the middle.
    const QColor note = k.dark;
    p.fillPath(ellipse({92, 132}, 9, 7), note);
    p.fillPath(ellipse({116, 126}, 9, 7), note);
    strokeLine(p, {100, 130}, {100, 96}, note, 4, Qt::FlatCap);
    strokeLine(p, {124, 124}, {124, 90}, note, 4, Qt::FlatCap);
    // The beam of the note slants as the stem tops do and covers their flat ends.
    p.fillPath(polygon({{98, 94}, {126, 88}, {126, 98}, {98, 104}}), note);

    for (int side : {-1, 1}) {
        const double cx = 100 + side * 56;
        fillStroke(p, roundRect(QRectF(cx - 7, 94, 14, 14), 3), kSteel, k.line, 3);
        const QRectF cup(cx - 20, 102, 40, 60);
        fillStroke(p, roundRect(cup, 17), cylinder(cx - 20, cx + 20, k), k.line, W);
        fillStroke(p, circle({cx, 132}, 9), k.light, k.line, 2.5);
        // Centred on the inner edge of the cup. For the right one, cx = 156, the edge is at 136
        // and the cushion covers 128 to 144; the sign of side mirrors this for the left.
        const QRectF cushion(cx - side * 20 - 8, 108, 16, 48);
        fillStroke(p, roundRect(cushion, 8), band, k.line, 3);
    }
}

// ---------------------------------------------------------------- 18 Teekanne
void drawTeapot(QPainter &p, const Ink &k)
{
    groundShadow(p, {102, 164}, 64, 7);

    // Steam above the spout.
    const QColor steam(0xB4, 0xAC, 0xA6);
    for (double x : {22.0, 34.0}) {
        QPainterPath s({x, 70});
        s.cubicTo(x - 8, 62, x + 8, 54, x, 44);
        strokePath(p, s, steam, 4);
    }

    const QPainterPath handle = ellipse({148, 112}, 24, 26).subtracted(ellipse({148, 112}, 12, 15));
    fillStroke(p, handle, k.dark, k.line, W);

    QPainterPath spout({66, 138});
    // Both ends of the spout at the pot lie inside the body ellipse, so the body painted
    // afterwards hides the closing edge.
    spout.cubicTo(46, 136, 38, 112, 22, 82);
    spout.lineTo(36, 78);
    spout.cubicTo(46, 98, 54, 110, 70, 110);
    spout.closeSubpath();
    fillStroke(p, spout, cylinder(22, 70, k), k.line, W);

    fillStroke(p, roundRect(QRectF(74, 148, 56, 12), 5), k.dark, k.line, W);
    const QPainterPath body = ellipse({102, 116}, 50, 40);
    fillStroke(p, body, cylinder(52, 152, k), k.line, W);
    p.save();
    p.setClipPath(body);
    const QColor dot(255, 255, 255, 215);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) {
            // Odd rows shift by 8, half the spacing, which staggers the dots. The grid is larger
            // than the pot in places; the clip trims or drops what falls outside.
            const double x = 62 + col * 16 + (row % 2) * 8;
            const double y = 96 + row * 15;
            p.fillPath(circle({x, y}, 3.2), dot);
        }
    p.restore();
    // Repeats the outline, since dots near the edge may have painted over its inner half.
    strokePath(p, body, k.line, W);

    // Lid with knob.
    QPainterPath lid({72, 82});
    lid.quadTo(102, 52, 132, 82);
    lid.closeSubpath();
    fillStroke(p, lid, cylinder(72, 132, k), k.line, W);
    // Sits over the straight lower edge of the lid and hides the seam between lid and body.
    fillStroke(p, roundRect(QRectF(68, 78, 68, 9), 4.5), k.dark, k.line, 3);
    fillStroke(p, circle({102, 60}, 8), k.light, k.line, 3);
    QPainterPath hl({62, 104});
    hl.cubicTo(64, 96, 70, 90, 78, 86);
    shine(p, hl, 5, 170);
}

// Ties a motif to its colour and its label. paintCardFace() turns the accent into an Ink and
// passes it to draw, so a new face needs just a function of this signature and an entry in kFaces.
struct Face {
    QColor accent;
    void (*draw)(QPainter &, const Ink &);
    const char *name; // UTF-8, written into the file as its comment
};

// The position decides the number: entry 0 is face 1. Moving entries renumbers the cards. The list
// must have exactly faceCount entries: too many don't compile, while too few do and leave null
// draw pointers at the end.
const std::array<Face, faceCount> kFaces = {{
    {QColor(0xD8, 0x38, 0x3A), drawCup, "Tasse"},
    {QColor(0xF2, 0xB7, 0x05), drawBulb, "Glühbirne"},
    {QColor(0x2F, 0x6F, 0xDA), drawUmbrella, "Regenschirm"},
    {QColor(0x2E, 0x9E, 0x4F), drawBicycle, "Fahrrad"},
    {QColor(0x7B, 0x4F, 0xD6), drawRocket, "Rakete"},
    {QColor(0xD9, 0x79, 0x2B), drawGuitar, "Gitarre"},
    {QColor(0x14, 0x9E, 0xAE), drawSailboat, "Segelboot"},
    {QColor(0xD2, 0x39, 0x8F), drawKey, "Schlüssel"},
    {QColor(0xEE, 0x6A, 0x55), drawAlarmClock, "Wecker"},
    {QColor(0x56, 0x70, 0x8F), drawCamera, "Kamera"},
    {QColor(0x1E, 0x9F, 0xDB), drawScissors, "Schere"},
    {QColor(0x9C, 0x29, 0x50), drawBook, "Buch"},
    {QColor(0x80, 0xB4, 0x1E), drawDeskLamp, "Schreibtischlampe"},
    {QColor(0x1C, 0x9A, 0x78), drawWateringCan, "Gießkanne"},
    {QColor(0x3A, 0x46, 0xB5), drawGlasses, "Brille"},
    {QColor(0xE0, 0xA2, 0x1A), drawPencil, "Bleistift"},
    {QColor(0xB4, 0x4B, 0xC6), drawHeadphones, "Kopfhörer"},
    {QColor(0x8B, 0x56, 0x34), drawTeapot, "Teekanne"},
}};

// The light card with a tinted panel and a thin frame in the accent colour.
void paintCard(QPainter &p, const Ink &k)
{
    // Covers the full square, including the corners outside the rounded panel, so nothing of the
    // earlier image shows through.
    p.fillRect(QRectF(0, 0, 200, 200), kCream);
    const QPainterPath panel = roundRect(QRectF(9, 9, 182, 182), 13);
    QRadialGradient g(QPointF(100, 88), 130);
    g.setColorAt(0.0, mix(k.pale, kWhite, 0.55));
    g.setColorAt(1.0, k.pale);
    p.fillPath(panel, g);
    strokePath(p, panel, k.a, 3);
    // A line of width 2 centred 1 unit from the border fills exactly the outermost 2 units of the
    // card.
    strokePath(p, polygon({{1, 1}, {199, 1}, {199, 199}, {1, 199}}), mix(k.line, kCream, 0.35), 2,
               Qt::SquareCap);
}

} // namespace

// Expects a painter already scaled so that the card is 200 by 200 units, as cardFace() sets it up,
// and an index that starts at 1.
void paintCardFace(QPainter &p, int index)
{
    // An index of 19 throws std::out_of_range when there are 18 faces, and so does 0, because -1
    // turns into a huge unsigned value.
    const Face &face = kFaces.at(std::size_t(index - 1));
    const Ink k = inkFor(face.accent);
    paintCard(p, k);
    // Keeps pen, brush or clip changes made by the draw function from reaching the caller's
    // painter.
    p.save();
    face.draw(p, k);
    p.restore();
}

// Counts from 1 like paintCardFace() and throws for the same bad values. The names contain
// umlauts, so they must be decoded as UTF-8.
QString faceName(int index)
{
    return QString::fromUtf8(kFaces.at(std::size_t(index - 1)).name);
}

QImage cardFace(int index, int size)
{
    QImage img(size, size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it gets a defined colour before painting.
    img.fill(Qt::white);
    QPainter p(&img);
    prepare(p);
    // Maps the 200-unit drawing onto the image: with size 100 the factor is 0.5, and the 4.5
    // outline becomes 2.25 pixels.
    p.scale(size / 200.0, size / 200.0);
    paintCardFace(p, index);
    // Finishes painting before the image is handed back. The painter's destructor would run only
    // after the return value exists.
    p.end();
    return img;
}

} // namespace md
