#pragma once
// Every message box and question of the program goes through Dialogs, so that
// a test can answer them and see what the operator would have seen.
#include <QList>
#include <QString>
#include <deque>
#include <functional>

class QPrinter;
class QWidget;

namespace vk {

// Buttons, icons and answers keep the classic message-box numbers: the
// program stores answers (6 = Yes, 7 = No) and compares them as numbers.
namespace mb {
constexpr int OKOnly = 0;
constexpr int OKCancel = 1;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;  // the second button (No of Yes/No) is the default
constexpr int ButtonsMask = 7;
constexpr int IconMask = 112;

constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Retry = 4;
constexpr int Yes = 6;
constexpr int No = 7;
}  // namespace mb

// Title of every box that carries no title of its own.
inline const QString kAppTitle = QStringLiteral("Velkor 2002");

struct MessageBoxRequest {
    QString text;
    int flags = mb::OKOnly;  // buttons | icon
    QString title;           // empty: the application title
    int buttons() const { return flags & mb::ButtonsMask; }
    int icon() const { return flags & mb::IconMask; }
    bool secondIsDefault() const { return (flags & mb::DefaultButton2) != 0; }
    QString shownTitle() const { return title.isEmpty() ? kAppTitle : title; }
};

// A file to choose: the dialog's title, the folder it starts in and the
// filter ("Captura (*.dat);;Todos (*)").
struct FileRequest {
    QString title;
    QString folder;
    QString filter;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the box modally and returns the answer (mb::OK, mb::Yes, ...).
    virtual int msgBox(const MessageBoxRequest& request) = 0;
    int msgBox(const QString& text, int flags = mb::OKOnly, const QString& title = {})
    {
        return msgBox(MessageBoxRequest{text, flags, title});
    }
    // The file the operator chooses to open; empty when the choice is cancelled.
    virtual QString openFileName(const FileRequest& request) = 0;
    // The operator chooses the printer of `printer`, whose page is already
    // set up; false when the choice is cancelled.
    virtual bool choosePrinter(QPrinter& printer, const QString& title) = 0;
    // A notice that does not wait for the operator.
    virtual void notice(const QString& text, const QString& title = {}) = 0;
};

// The real boxes.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    // Where the print dialog offers a print to file: `folder`/<document
    // name>.pdf, the folder made when the dialog opens. Unset: the
    // toolkit's own choice (the home folder).
    void setPrintFolder(const QString& folder) { printFolder_ = folder; }
    using Dialogs::msgBox;
    int msgBox(const MessageBoxRequest& request) override;
    QString openFileName(const FileRequest& request) override;
    bool choosePrinter(QPrinter& printer, const QString& title) override;
    void notice(const QString& text, const QString& title = {}) override;

private:
    QWidget* parent_;
    QString printFolder_;
};

// Answers from a script; records every box shown. A box with no scripted
// answer (none queued, no default answer) gets the box's default (OK, or Yes
// unless the second button is the default); with a handler set by
// onUnscripted the handler is told and the box gets refusal() (No / Cancel).
class ScriptedDialogs : public Dialogs {
public:
    using Dialogs::msgBox;
    int msgBox(const MessageBoxRequest& request) override;
    void answer(int a) { answers_.push_back(a); }
    void setDefaultAnswer(int a) { default_ = a; }
    void onUnscripted(std::function<void(const MessageBoxRequest&)> f) { unscripted_ = std::move(f); }
    // The answer an unscripted box gets.
    static int refusal(const MessageBoxRequest& request);
    const QList<MessageBoxRequest>& shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); answers_.clear(); }
    // Runs once, while the next box is open, before it is answered.
    void whileNextOpen(std::function<void(const MessageBoxRequest&)> f) { whileOpen_ = std::move(f); }

    // Files and printers are chosen by the script, in order; with none left
    // the choice is cancelled (and the unscripted handler told). Every
    // request and notice is recorded.
    QString openFileName(const FileRequest& request) override;
    bool choosePrinter(QPrinter& printer, const QString& title) override;
    void notice(const QString& text, const QString& title = {}) override;
    void answerFile(const QString& path) { files_.push_back(path); }
    void answerPrinter(std::function<bool(QPrinter&)> choose) { printers_.push_back(std::move(choose)); }
    const QList<FileRequest>& fileRequests() const { return fileRequests_; }
    const QStringList& printRequests() const { return printRequests_; }
    const QStringList& notices() const { return notices_; }

private:
    QList<FileRequest> fileRequests_;
    QStringList printRequests_;
    QStringList notices_;
    std::deque<QString> files_;
    std::deque<std::function<bool(QPrinter&)>> printers_;
    QList<MessageBoxRequest> shown_;
    std::deque<int> answers_;
    int default_ = 0;
    std::function<void(const MessageBoxRequest&)> whileOpen_;
    std::function<void(const MessageBoxRequest&)> unscripted_;
};

}  // namespace vk
