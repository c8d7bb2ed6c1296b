#pragma once
// Base of the workspace's tab pages: each page builds its controls and
// carries the record commands of the toolbar for its tab.
#include "ConfigWidgets.h"
#include "ErrorInfo.h"
#include "KeyRules.h"

#include <QWidget>
#include <vector>

class QGridLayout;
class QLineEdit;

namespace vk {

class frmConfig;
class DataControl;
class TDBGrid;

class WorkspaceTab : public QWidget {
    Q_OBJECT
public:
    WorkspaceTab(frmConfig& owner, int index);
    const int index;

    // Toolbar record commands on this tab ("guardar" goes to GuardaDatos).
    virtual void nuevo() {}
    virtual void borrar() {}
    virtual void cancelar() {}
    // The load's steps for this tab, after the data controls are bound.
    virtual void afterBind() {}
    // The tab has just been selected.
    virtual void onShown() {}
    // The panel shown over the edit boxes while the table is empty.
    virtual CoverPanel* cover() const { return nullptr; }
    // The tab's data control (none for the general parameters).
    virtual DataControl* dataControl() const { return nullptr; }

protected:
    // Key filter and marking for a text box of this tab: refused characters
    // are swallowed; accepted ones, Delete and edits by the mouse or by
    // shortcuts (cut, paste) mark the tab as changed.
    void watchBox(QLineEdit* box, Typing typing);
    // Marks the tab as changed (overridden by the general tab, whose state differs).
    virtual void markChanged();
    bool eventFilter(QObject* o, QEvent* e) override;

    frmConfig& f;

private:
    struct Watched {
        QLineEdit* box;
        Typing typing;
    };
    std::vector<Watched> watched_;
};

// A master-data tab (tracks, clubs, teams, pilots, cars): a grid over the
// tab's table, edit boxes filled from the current record, a cover panel, and
// the toolbar's new / delete / cancel.
class MasterTab : public WorkspaceTab {
    Q_OBJECT
public:
    // One edit box and the field it shows; `nullReported` boxes keep their
    // text when the field is Null (the other boxes show "").
    struct Box {
        QWidget* control;
        QString field;
        bool nullReported = false;
        bool keepOnNew = false;  // "nuevo" leaves it as it is
    };

    MasterTab(frmConfig& owner, int index, const QString& gridName, const QString& coverName);

    TDBGrid* grid = nullptr;
    CoverPanel* coverPanel = nullptr;
    QWidget* editArea = nullptr;  // what the cover panel lies over

    CoverPanel* cover() const override { return coverPanel; }
    DataControl* dataControl() const override;

    // Copies the current record into the boxes (the grid's GotFocus and
    // RowColChange), clears the flags and returns the tab to browsing.
    virtual void loadRecord();
    void nuevo() override;
    void borrar() override;
    void cancelar() override;
    // Lists of the tab's combos are read again when the tab is shown.
    virtual void refillLists() {}
    void onShown() override { refillLists(); }

protected:
    // Filled by each tab.
    std::vector<Box> boxes_;
    QLineEdit* codeBox_ = nullptr;
    int32_t* lastCode_ = nullptr;
    int deleteMessage_ = 0;
    DataControl** control_ = nullptr;

    // Hooks of the teams and pilots tabs.
    virtual void emptyBoxes(bool forNew = false);
    virtual void afterLoadRecord() {}
    virtual void afterNew() {}
    virtual void afterCancel() {}
    // Deletes the current record (teams: with its members).
    virtual Status deleteRecord();
    // Shows the current record again without touching flags or state.
    void reloadShown();
    // The code of a saved record cannot be changed: the code box takes
    // typing only while a new record is entered.
    void lockCode();

    void connectGrid();
    // Creates a text box with its caption label in the edit area's grid,
    // registers it for loading and watches its keys.
    QLineEdit* addBox(QGridLayout* g, int row, int col, const QString& labelName, const QString& boxName,
                      const QString& field, int maxLength, Typing typing, bool nullReported, int span = 1);
    // Sets the grid's columns (one per field).
    void setGridFields(const QStringList& fields);
};

}  // namespace vk
