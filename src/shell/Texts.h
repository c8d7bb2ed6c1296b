#pragma once
// Captions and message tables of the translated windows, kept as data: one
// entry per key with its Castilian and English text. A window's IdiomaCast /
// IdiomaEng apply its table in one call.
//
// Keys name controls by object name ("cmdPuntos", "txtCursa(0)") with an
// optional part after '#':
//   "name"            caption of a label, button, group box, action, or the
//                     window title when the name is the window's own
//   "name#tab:N"      text of tab N of a tab widget
//   "name#col:N"      heading of column N of a grid
//   "name#item:N"     entry N of a combo or list box
//   "name#tip"        tool tip
//   "name#name"       accessible name (what a screen reader says), for a
//                     control that shows no caption of its own
//   "Mensajes:N"      entry N of the window's message table
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <initializer_list>

class QObject;

namespace vk {

struct TextEntry {
    QString key;
    QString cast;
    QString eng;
};

class LanguageTable {
public:
    LanguageTable() = default;
    LanguageTable(std::initializer_list<TextEntry> entries) : entries_(entries) {}
    void add(const TextEntry& e) { entries_.append(e); }
    void append(const LanguageTable& other) { entries_ += other.entries_; }

    const QVector<TextEntry>& entries() const { return entries_; }
    // The text of `key` in language `idioma` (1 or 2); empty when unknown.
    QString text(const QString& key, uint8_t idioma) const;
    bool contains(const QString& key) const;

    // Applies every caption to the controls below `root` (and to `root`
    // itself); a grid whose caption is a label (its buddy) then takes the
    // label's text as its accessible name. Languages other than 1 and 2
    // apply nothing. Returns the keys whose control was not found, so tests
    // can see a table out of step.
    QStringList apply(QObject* root, uint8_t idioma) const;

    // The message table: entries "Mensajes:0" .. "Mensajes:size-1" in
    // `idioma`; entries without a text stay empty.
    QStringList mensajes(uint8_t idioma, int size) const;

private:
    QVector<TextEntry> entries_;
};

}  // namespace vk
