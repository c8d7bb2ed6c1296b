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
    return reported.isEmpty() ? kFrameAllowance : reported;
}

// Puts `form`, with client size `wanted`, inside its room.
void place(QWidget* form, QSize wanted)
{
    const QRect room = roomFor(form);
    if (room.width() <= 0 || room.height() <= 0) return;
    const QSize extra = frameExtra(form);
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
    explicit RoomKeeper(QWidget* form) : QObject(form), form_(form)
    {
        setObjectName(kName);
        form->installEventFilter(this);
    }
    static inline const QString kName = QStringLiteral("vkRoomKeeper");
    QSize wanted;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == form_ && e->type() == QEvent::Show && form_) keepInside();
        return false;
    }

private:
    void keepInside()
    {
        QWidget* f = frameOf(form_);
        const QRect room = roomFor(form_);
        if (room.width() <= 0 || room.height() <= 0) return;
        if (f != form_ && f != placedIn_) {
            placedIn_ = f;
            place(form_, wanted.isValid() ? wanted : form_->size());
            return;
        }
        const QRect frame = f == form_ && form_->isWindow()
                                ? QRect(form_->pos(), form_->size() + frameExtra(form_))
                                : f->geometry();
        if (!room.contains(frame)) place(form_, form_->size());
    }
    QPointer<QWidget> form_;
    QPointer<QWidget> placedIn_;
};

void keepInsideWhenShown(QWidget* form, const QSize& wanted)
{
    auto* keeper = static_cast<RoomKeeper*>(form->findChild<QObject*>(RoomKeeper::kName, Qt::FindDirectChildrenOnly));
    if (!keeper) keeper = new RoomKeeper(form);
    keeper->wanted = wanted;
}

}  // namespace

FittedPlace fittedPlace(const QRect& room, const QSize& wanted, const QSize& frame)
{
    FittedPlace p;
    p.client = wanted.boundedTo(room.size() - frame).expandedTo(QSize(1, 1));
    const QSize outer = p.client + frame;
    p.frameTopLeft = room.topLeft() + QPoint(std::max(0, (room.width() - outer.width()) / 2),
                                             std::max(0, (room.height() - outer.height()) / 2));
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
    const QSize wanted = QSize(widthTwips / 15, heightTwips / 15).expandedTo(form->minimumSize());
    place(form, wanted);
    keepInsideWhenShown(form, wanted);
}

void clampToRoom(QWidget* form)
{
    if (!form) return;
    const QSize wanted = form->size();
    place(form, wanted);
    keepInsideWhenShown(form, wanted);
}

}  // namespace vk
