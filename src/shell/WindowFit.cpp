/*
 * Sizes and positions windows so that frame and client area fit the room they have. fittedPlace()
 * and fittedBeside() are pure geometry; place() and placeBeside() measure the room and frame, call
 * them and move the widgets. fitWindow() and clampToRoom() also attach a RoomKeeper, which checks
 * the window again at each showing and remembers the size asked for before clamping, which
 * placeBeside() reads too.
 */
#include "WindowFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace vk {

namespace {

// The widget whose frame is placed: the sub-window that holds `form`, or
// `form` itself.
QWidget* frameOf(QWidget* form)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) return sub;
    return form;
}

// What the frame adds to the client area.
QSize frameExtra(QWidget* form)
{
    QWidget* f = frameOf(form);
    if (f != form) return f->size() - form->size();
    if (!form->isWindow()) return QSize(0, 0);
    const QSize reported = form->frameGeometry().size() - form->size();
    // isEmpty() holds when either side is zero or less, so a reported 0 by 30 also falls back to
    // the allowance.
    return reported.isEmpty() ? kFrameAllowance : reported;
}

// Puts `form`, with client size `wanted`, inside its room.
void place(QWidget* form, QSize wanted)
{
    const QRect room = roomFor(form);
    if (room.width() <= 0 || room.height() <= 0) return;
    // Measured before anything is resized: for a sub-window it is the difference between two
    // present sizes.
    const QSize extra = frameExtra(form);
    // The minimum is lowered before the resize because Qt does not size a widget below it; it
    // stays lowered afterwards.
    const FittedPlace p = fittedPlace(room, wanted, extra);
    // A window of fixed size larger than its room gives way.
    if (form->minimumWidth() > p.client.width() || form->minimumHeight() > p.client.height())
        form->setMinimumSize(form->minimumSize().boundedTo(p.client));
    QWidget* f = frameOf(form);
    if (f != form) f->resize(p.client + extra);
    form->resize(p.client);
    f->move(p.frameTopLeft);
}

// Keeps the window inside the room it has each time it is shown. A window
// that has been put in a sub-window since it was fitted takes the size it
// was fitted for, within the main window's area, at its first showing there.
class RoomKeeper : public QObject {
public:
    // The form is the parent and so deletes the keeper with itself.
    explicit RoomKeeper(QWidget* form) : QObject(form), form_(form)
    {
        setObjectName(kName);
        form->installEventFilter(this);
    }
    static inline const QString kName = QStringLiteral("vkRoomKeeper");
    QSize wanted;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Returning false lets the event go on to the form.
        if (o == form_ && e->type() == QEvent::Show && form_) keepInside();
        return false;
    }

private:
    void keepInside()
    {
        QWidget* f = frameOf(form_);
        const QRect room = roomFor(form_);
        if (room.width() <= 0 || room.height() <= 0) return;
        // Only the first showing in a given sub-window restores the wanted size; later ones keep
        // the size the operator left.
        if (f != form_ && f != placedIn_) {
            placedIn_ = f;
            place(form_, wanted.isValid() ? wanted : form_->size());
            return;
        }
        // pos() of a top-level window already includes its frame but size() does not; a
        // sub-window's geometry covers both.
        const QRect frame = f == form_ && form_->isWindow()
                                ? QRect(form_->pos(), form_->size() + frameExtra(form_))
                                : f->geometry();
        // A window still wholly inside its room is left where it was moved.
        if (!room.contains(frame)) place(form_, form_->size());
    }
    QPointer<QWidget> form_;
    QPointer<QWidget> placedIn_;
};

void keepInsideWhenShown(QWidget* form, const QSize& wanted)
{
    // The class has no Q_OBJECT, so it is found by object name and cast unchecked: no other direct
    // child may bear that name.
    auto* keeper = static_cast<RoomKeeper*>(form->findChild<QObject*>(RoomKeeper::kName, Qt::FindDirectChildrenOnly));
    if (!keeper) keeper = new RoomKeeper(form);
    keeper->wanted = wanted;
}

}  // namespace

// In a room of 800x600 at 0,0, a wanted 1000x400 with frame 16x40 gives a client of 784x400, an
// outer size of 800x440 and the corner 0,80.
FittedPlace fittedPlace(const QRect& room, const QSize& wanted, const QSize& frame)
{
    FittedPlace p;
    p.client = wanted.boundedTo(room.size() - frame).expandedTo(QSize(1, 1));
    const QSize outer = p.client + frame;
    p.frameTopLeft = room.topLeft() + QPoint(std::max(0, (room.width() - outer.width()) / 2),
                                             std::max(0, (room.height() - outer.height()) / 2));
    return p;
}

FittedPlace fittedBeside(const QRect& room, const QSize& wanted, const QSize& frame, const QVector<QRect>& sights,
                         const QSize& least)
{
    QRect kept;
    // Sights are clipped to the room first; if none reaches into it, the window is simply centred.
    for (const QRect& r : sights) kept |= r & room;
    if (kept.isEmpty()) return fittedPlace(room, wanted, frame);

    // The order is the order of preference. QRect built from two points includes both corners,
    // hence the steps of 1 around kept.
    enum Side { Below, Right, Left, Above };
    const struct {
        Side side;
        QRect part;
    } parts[] = {
        {Below, QRect(QPoint(room.left(), kept.bottom() + 1), room.bottomRight())},
        {Right, QRect(QPoint(kept.right() + 1, room.top()), room.bottomRight())},
        {Left, QRect(room.topLeft(), QPoint(kept.left() - 1, room.bottom()))},
        {Above, QRect(room.topLeft(), QPoint(room.right(), kept.top() - 1))},
    };
    const QSize want = wanted.expandedTo(QSize(1, 1));
    int best = -1;
    QSize bestClient;
    for (int i = 0; i < 4; ++i) {
        const QRect& part = parts[i].part;
        if (part.width() <= 0 || part.height() <= 0) continue;
        const QSize client = want.boundedTo(part.size() - frame);
        if (client.width() < least.width() || client.height() < least.height()) continue;
        if (client == want) {  // the first part that holds it whole
            best = i;
            bestClient = client;
            break;
        }
        // Strictly greater, so the earlier side wins a tie. Room 1000x700 at 0,0, sights 400x200
        // at 300,100, wanted 500x500, frame 16x40, least 200x200: below offers 500x360, right and
        // left 284x500, above only 500x60, which is refused. Below wins with 180000 against
        // 142000.
        if (best < 0 || client.width() * client.height() > bestClient.width() * bestClient.height()) {
            best = i;
            bestClient = client;
        }
    }
    FittedPlace p;
    if (best < 0) {
        // No part is of use: the least size at the bottom of the room.
        p.client = least.expandedTo(QSize(1, 1)).boundedTo(room.size() - frame).expandedTo(QSize(1, 1));
        const QSize outer = p.client + frame;
        p.frameTopLeft = QPoint(room.left() + std::max(0, (room.width() - outer.width()) / 2),
                                room.bottom() + 1 - outer.height());
        return p;
    }
    const QRect& part = parts[best].part;
    p.client = bestClient;
    const QSize outer = p.client + frame;
    // Next to the sights, centred on them along the side, within the part.
    const auto along = [](int centre, int length, int from, int to) {
        // The inner max keeps the upper bound from falling under the lower, which std::clamp does
        // not allow. In the example above, centre 499 and length 516 give 241, within 0 to 484.
        return std::clamp(centre - length / 2, from, std::max(from, to - length + 1));
    };
    switch (parts[best].side) {
    case Below:
        p.frameTopLeft = {along(kept.center().x(), outer.width(), part.left(), part.right()), part.top()};
        break;
    case Above:
        p.frameTopLeft = {along(kept.center().x(), outer.width(), part.left(), part.right()),
                          part.bottom() + 1 - outer.height()};
        break;
    case Right:
        p.frameTopLeft = {part.left(), along(kept.center().y(), outer.height(), part.top(), part.bottom())};
        break;
    case Left:
        p.frameTopLeft = {part.right() + 1 - outer.width(),
                          along(kept.center().y(), outer.height(), part.top(), part.bottom())};
        break;
    }
    return p;
}

QRect roomFor(const QWidget* form)
{
    if (!form) return {};
    const QWidget* f = frameOf(const_cast<QWidget*>(form));
    if (!f->isWindow() && f->parentWidget()) return f->parentWidget()->contentsRect();
    const QScreen* screen = f->screen() ? f->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize roomForClient(const QWidget* form)
{
    if (!form) return {};
    return roomFor(form).size() - frameExtra(const_cast<QWidget*>(form));
}

void fitWindow(QWidget* form, int widthTwips, int heightTwips)
{
    if (!form) return;
    // 9000 twips make 600 pixels; a larger minimum size of the form prevails.
    const QSize wanted = QSize(widthTwips / 15, heightTwips / 15).expandedTo(form->minimumSize());
    place(form, wanted);
    keepInsideWhenShown(form, wanted);
}

void clampToRoom(QWidget* form)
{
    if (!form) return;
    // Taken before place() may shrink the form, so the keeper remembers the full size.
    const QSize wanted = form->size();
    place(form, wanted);
    keepInsideWhenShown(form, wanted);
}

void placeBeside(QWidget* form, const QVector<QRect>& sights, const QSize& least)
{
    if (!form) return;
    const QRect room = roomFor(form);
    if (room.width() <= 0 || room.height() <= 0) return;
    QWidget* f = frameOf(form);
    // The sights in the coordinates the frame is placed in.
    QVector<QRect> local = sights;
    // A framed child is moved in its parent's coordinates, so the global sights are shifted to
    // match; their sizes stay.
    if (!f->isWindow() && f->parentWidget())
        for (QRect& r : local) r.moveTopLeft(f->parentWidget()->mapFromGlobal(r.topLeft()));
    auto* keeper = static_cast<RoomKeeper*>(form->findChild<QObject*>(RoomKeeper::kName, Qt::FindDirectChildrenOnly));
    // The keeper's size is preferred because the present one may already be clamped.
    const QSize wanted = keeper && keeper->wanted.isValid() ? keeper->wanted : form->size();
    const QSize extra = frameExtra(form);
    const FittedPlace p = fittedBeside(room, wanted, extra, local, least);
    if (form->minimumWidth() > p.client.width() || form->minimumHeight() > p.client.height())
        form->setMinimumSize(form->minimumSize().boundedTo(p.client));
    if (f != form) f->resize(p.client + extra);
    form->resize(p.client);
    f->move(p.frameTopLeft);
}

}  // namespace vk
