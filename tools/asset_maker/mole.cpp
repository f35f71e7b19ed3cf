/*
 * Draws the mole from simple shapes in a 160x160 box and renders its five poses as pictures.
 * paintMole looks up the limb positions for a pose, then paints the parts from back to front;
 * whether the arms come before or after the body depends on the pose. The number facing is -1 for
 * a mole turned left and 0 for one seen from the front, and it shifts the body shading, belly and
 * face. The right-facing mole is the left one mirrored, so no part has coordinates of its own for
 * it.
 */
#include "mole.h"

#include "picture.h"
#include "style.h"

#include <QtMath>

using namespace Style;

namespace {

const QColor fur(0x8C, 0x64, 0x50);
const QColor back(0x66, 0x44, 0x36);
const QColor belly(0xF6, 0xDF, 0xC2);
const QColor nose(0xFF, 0x86, 0x9C);
const QColor paw(0xFF, 0xC4, 0xB0);
const QColor claw(0xFF, 0xF6, 0xE6);
// With the radii below, the body spans x 28 to 132 and y 37 to 151. The feet, centred near y 151
// with a radius of 8, fill the rest of the box down to 160.
const QPointF bodyCentre(80, 94);
constexpr qreal bodyRx = 52;
constexpr qreal bodyRy = 57;

// Where the limbs go for one pose; angles turn the claws (0 points down).
struct Limbs {
    // Left and right are sides of the picture as the viewer sees it, not the mole's own.
    QPointF leftShoulder, leftPaw, rightShoulder, rightPaw;
    // In degrees, clockwise on screen: 60 swings the claws toward the lower left.
    qreal leftAngle, rightAngle;
    QPointF leftFoot, rightFoot;
};

Limbs limbsFor(MolePose pose)
{
    switch (pose) {
    case MolePose::left:
        return { { 62, 108 }, { 36, 126 }, { 104, 100 }, { 122, 84 }, 60, -120, { 56, 151 }, { 102, 151 } };
    case MolePose::dig:
        return { { 54, 110 }, { 60, 136 }, { 106, 110 }, { 100, 136 }, 8, -8, { 50, 152 }, { 110, 152 } };
    case MolePose::jump:
        return { { 44, 80 }, { 24, 34 }, { 116, 80 }, { 136, 34 }, 160, -160, { 60, 151 }, { 100, 151 } };
    // The right pose is listed for completeness of the switch; paintMole turns it into left before
    // asking for limbs. Without a default case, compilers can warn when a new pose is not handled.
    case MolePose::front:
    case MolePose::right:
        break;
    }
    return { { 48, 104 }, { 30, 118 }, { 112, 104 }, { 130, 118 }, 35, -35, { 58, 151 }, { 102, 151 } };
}

void paintArm(QPainter& p, QPointF from, QPointF to)
{
    QPainterPath arm;
    arm.moveTo(from);
    arm.lineTo(to);
    // The wide dark stroke stays visible as a border of (26 - 18) / 2 = 4 units on both sides of
    // the fur stroke.
    p.strokePath(arm, outlinePen(26));
    p.strokePath(arm, QPen(fur, 18, Qt::SolidLine, Qt::RoundCap));
}

void paintPaw(QPainter& p, QPointF centre, qreal angle)
{
    p.save();
    p.translate(centre);
    p.rotate(angle);
    // The claws come before the pad, which hides their upper ends. Their tips reach 27 down while
    // the pad ends at 14, so about 13 units show.
    for (qreal x : { -10.0, 0.0, 10.0 }) {
        QPainterPath c;
        c.moveTo(x - 5, 4);
        c.quadTo(x - 5, 20, x + 1, 27);
        c.quadTo(x + 5, 18, x + 5, 4);
        c.closeSubpath();
        paintShape(p, c, claw, 2.0, 3.0);
    }
    paintShape(p, ellipse({ 0, 0 }, 17, 14), paw, 4.0, 4.0);
    p.restore();
}

void paintFoot(QPainter& p, QPointF centre)
{
    paintShape(p, ellipse(centre, 17, 8), paw, 3.0, 4.0);
}

// The back is the part of the body turned away from the viewer, so it sits on
// the rim opposite the direction the mole faces.
void paintBody(QPainter& p, int facing)
{
    const QPainterPath body = ellipse(bodyCentre, bodyRx, bodyRy);
    paintShape(p, body, fur, 0, 0);
    // Subtracting a smaller ellipse that is shifted toward the facing side leaves a dark crescent
    // on the other side. For facing -1 its right edge is at 112 against 132 for the body, a rim of
    // 20, and on the left nothing remains. From the front it is shifted down, so the crescent sits
    // on top.
    const QPointF inner = bodyCentre + QPointF(facing * 14.0, facing == 0 ? 10.0 : 4.0);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawPath(body.subtracted(ellipse(inner, bodyRx - 6, bodyRy - 6)));
    p.setBrush(highlightOf(fur));
    // The body minus a copy moved down and right leaves a thin rim; the second ellipse keeps just
    // its upper left part.
    p.drawPath(body.subtracted(ellipse(bodyCentre + QPointF(5, 5), bodyRx, bodyRy))
                   .intersected(ellipse(bodyCentre + QPointF(-30, -36), 30, 26)));
    p.restore();
    paintShape(p, ellipse(bodyCentre + QPointF(facing * 16.0, 22), 33, 30), belly, 4.0, 0);
    // The outline comes last so that the back, highlight and belly cannot cover it.
    p.strokePath(body, outlinePen());
}

void paintEye(QPainter& p, QPointF centre, MoleMood mood)
{
    if (mood == MoleMood::dizzy) {
        QPainterPath swirl;
        // A spiral of 41 points: the angle grows to 18 radians, nearly three turns, while the
        // radius grows to 7.6, close to the size of the normal eye.
        for (int i = 0; i <= 40; ++i) {
            const qreal a = i * 0.45;
            const QPointF pt = centre + QPointF(std::cos(a), std::sin(a)) * (i * 0.19);
            // The first point must be a moveTo, or the path would start with a line from the
            // origin.
            i == 0 ? swirl.moveTo(pt) : swirl.lineTo(pt);
        }
        p.strokePath(swirl, outlinePen(2.6));
        return;
    }
    p.fillPath(ellipse(centre, 5.5, 7), outline);
    p.fillPath(circle(centre + QPointF(-1.6, -2.6), 2.2), Qt::white);
}

void paintFace(QPainter& p, int facing, MoleMood mood)
{
    // Turned sideways the face slides toward the edge and the snout pokes out
    // past the body outline, which is what makes the direction readable.
    const bool side = facing != 0;
    // The side values fit a mole facing left only; facing right relies on the mirroring in
    // paintMole.
    const QPointF eyeL(side ? 42 : 62, 66), eyeR(side ? 70 : 98, 66);
    paintEye(p, eyeL, mood);
    paintEye(p, eyeR, mood);
    // From the side this cheek would sit at x 33, underneath the snout, so it is left out.
    if (!side)
        p.fillPath(ellipse({ eyeL.x() - 9, 84 }, 8, 5), QColor(255, 130, 130, 110));
    p.fillPath(ellipse({ eyeR.x() + 9, 84 }, 8, 5), QColor(255, 130, 130, 110));
    // With a radius of 21 the side snout reaches x 11, well past the body's edge at 28.
    const QPointF snout(side ? 32 : 80, 86);
    paintShape(p, ellipse(snout, 21, 14), belly, 3.0, 4.0);
    // A small open smile with one buck tooth.
    QPainterPath mouth;
    mouth.moveTo(snout + QPointF(-9, 4));
    // The control point sets the smile. At 13 the curve dips to 8.5 below the snout's centre; at 4
    // it is level with both ends, so the dizzy mouth is a flat line.
    mouth.quadTo(snout + QPointF(0, mood == MoleMood::dizzy ? 4 : 13), snout + QPointF(9, 4));
    if (mood == MoleMood::happy) {
        mouth.closeSubpath();
        paintFlat(p, mouth, QColor(0xB8, 0x4A, 0x4A), 3.0);
        paintFlat(p, roundRect(QRectF(snout.x() - 3.5, snout.y() + 3, 7, 6), 1.5), Qt::white, 2.0);
    } else {
        p.strokePath(mouth, outlinePen(3.0));
    }
    paintShape(p, ellipse(snout + QPointF(facing * 10.0, -7), 11, 8), nose, 3.0, 3.5);
    p.fillPath(ellipse(snout + QPointF(facing * 10.0 - 4, -10), 3.5, 2.2), QColor(255, 255, 255, 210));
}

// Needs a sideways facing, since 0 would fold the tail onto the middle of the body. For -1 it runs
// from (126, 130) to (146, 116), behind the mole.
void paintTail(QPainter& p, int facing)
{
    QPainterPath tail;
    tail.moveTo(80 - facing * 46.0, 130);
    tail.quadTo(80 - facing * 64.0, 132, 80 - facing * 66.0, 116);
    p.strokePath(tail, outlinePen(11));
    p.strokePath(tail, QPen(paw, 4, Qt::SolidLine, Qt::RoundCap));
}

void paintDirt(QPainter& p)
{
    const QColor dirt(0xB0, 0x7A, 0x4A);
    const QPointF clumps[] = { { 22, 132 }, { 140, 126 }, { 12, 104 }, { 148, 98 }, { 30, 150 } };
    const qreal sizes[] = { 7, 8, 5, 5, 6 };
    // The two arrays are read in step, so the count must match both.
    for (int i = 0; i < 5; ++i)
        paintShape(p, ellipse(clumps[i], sizes[i], sizes[i] * 0.8), dirt, 2.0, 3.0);
}

void paintMotionLines(QPainter& p)
{
    const QPen pen = outlinePen(3.0, QColor(0x3B, 0x24, 0x18, 150));
    p.setPen(pen);
    p.drawLine(QPointF(18, 120), QPointF(18, 142));
    p.drawLine(QPointF(142, 120), QPointF(142, 142));
    p.drawLine(QPointF(28, 132), QPointF(28, 148));
    p.drawLine(QPointF(132, 132), QPointF(132, 148));
}

} // namespace

void paintMole(QPainter& p, MolePose pose, MoleMood mood)
{
    // Facing right is the left pose seen in a mirror.
    if (pose == MolePose::right) {
        p.save();
        // Together these two steps map x to 160 - x, which keeps the mole in its box: the snout at
        // 32 lands at 128. The nested call asks for the left pose, so it goes only one level deep.
        p.translate(160, 0);
        p.scale(-1, 1);
        paintMole(p, MolePose::left, mood);
        p.restore();
        return;
    }
    const int facing = pose == MolePose::left ? -1 : 0;
    const Limbs limbs = limbsFor(pose);
    p.save();
    if (pose == MolePose::jump)
        paintMotionLines(p);
    if (pose == MolePose::left)
        paintTail(p, facing);
    paintFoot(p, limbs.leftFoot);
    paintFoot(p, limbs.rightFoot);
    // Raised arms go behind the body; seen from the side the far arm is hidden.
    const bool armsBehind = pose == MolePose::jump;
    if (armsBehind) {
        paintArm(p, limbs.rightShoulder, limbs.rightPaw);
        paintArm(p, limbs.leftShoulder, limbs.leftPaw);
    }
    paintBody(p, facing);
    paintFace(p, facing, mood);
    // Lowered arms come after the face so that they lie on top of the body. From the side just the
    // near one is drawn.
    if (!armsBehind)
        paintArm(p, limbs.leftShoulder, limbs.leftPaw);
    if (!armsBehind && facing == 0)
        paintArm(p, limbs.rightShoulder, limbs.rightPaw);
    // Paws follow the arms in every pose, so the pad covers the end of the arm.
    paintPaw(p, limbs.leftPaw, limbs.leftAngle);
    if (facing == 0)
        paintPaw(p, limbs.rightPaw, limbs.rightAngle);
    // Last, so the flying clumps lie over the paws.
    if (pose == MolePose::dig)
        paintDirt(p);
    p.restore();
}

void addMoles(PictureList& out)
{
    const auto draw = [](MolePose pose) {
        QImage image = blankCanvas(160, 160);
        QPainter p(&image);
        prepare(p);
        paintMole(p, pose);
        return image;
    };
    const QSize size(160, 160);
    out.push_back({ QStringLiteral("mole_character_front.png"), draw(MolePose::front), size });
    out.push_back({ QStringLiteral("mole_character_left.png"), draw(MolePose::left), size });
    out.push_back({ QStringLiteral("mole_character_right.png"), draw(MolePose::right), size });
    out.push_back({ QStringLiteral("mole_character_dig.png"), draw(MolePose::dig), size });
    out.push_back({ QStringLiteral("mole_character_jump.png"), draw(MolePose::jump), size });
}
