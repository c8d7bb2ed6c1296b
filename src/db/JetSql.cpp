/*
 * Rewrites Jet SQL text as SQLite text token by token, without building a syntax tree. The input
 * is cut into tokens with its blanks kept, so what no rule touches comes out as it was written.
 * The translation then fills arrays that run beside the tokens (replacement text, suffix, dropped
 * or not), and its rules look at neighbouring tokens to decide. The last step joins the tokens
 * that were not dropped. Strings and quoted names are single tokens, so a keyword inside them is
 * not mistaken for one. Nothing is reported as an error: text that fits no rule passes through.
 */
#include "JetSql.h"

#include "Database.h"

#include <QRegularExpression>

namespace vk {

namespace {

// Word and Name are kept apart for the rules: a Word may be a keyword, a constant or a function,
// while a Name was bracketed, in backquotes or began with digits, so it is quoted and never read
// as a keyword. True becomes -1, but [True] stays a name.
enum class Tok { Space, Word, Number, String, Name, DateLit, Op };

struct Token {
    Tok kind;
    QString text;  // Space/Word/Number/Op: as written; String/Name: the content; DateLit: the SQL literal
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 0x7f; }

// The tokenizer has already undone the quoting of the source, so quotes inside the content must be
// doubled again: "it's" arrives here as it's and leaves as 'it''s'.
QString sqlString(const QString& content)
{
    QString s = content;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// A Jet date literal (#m/d/yyyy [h:mm[:ss]]# or #yyyy-mm-dd [...]#) as SQLite
// text; empty when the content is no date.
QString dateLiteral(const QString& content)
{
    static const QRegularExpression us(QStringLiteral(
        R"re(^\s*(\d{1,2})/(\d{1,2})/(\d{2,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)re"));
    static const QRegularExpression iso(QStringLiteral(
        R"re(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[\sT]+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)re"));
    int y = 0, mo = 0, d = 0;
    QRegularExpressionMatch m = us.match(content);
    // Both patterns capture the hour, minute and second as groups 4 to 6, so one index serves
    // whichever of them matched.
    int timeAt = 4;
    if (m.hasMatch()) {
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        y = m.captured(3).toInt();
        // Two digits are split at 30: 29 becomes 2029 and 30 becomes 1930.
        if (m.captured(3).size() == 2) y += y < 30 ? 2000 : 1900;
    } else {
        m = iso.match(content);
        if (!m.hasMatch()) return {};
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    }
    // The slashed form has the month first, so 31/12/2002 is refused here. The empty result makes
    // the tokenizer take the # as a plain character.
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return {};
    // The zero padding matters because SQLite compares these values as text: an unpadded 2005-1-5
    // would sort after 2005-01-10.
    QString out = QStringLiteral("%1-%2-%3")
                      .arg(y, 4, 10, QLatin1Char('0'))
                      .arg(mo, 2, 10, QLatin1Char('0'))
                      .arg(d, 2, 10, QLatin1Char('0'));
    // Seconds that were left out are captured as empty text, which converts to 0: 1/5/05 9:07
    // gives '2005-01-05 09:07:00'.
    if (!m.captured(timeAt).isEmpty()) {
        out += QStringLiteral(" %1:%2:%3")
                   .arg(m.captured(timeAt).toInt(), 2, 10, QLatin1Char('0'))
                   .arg(m.captured(timeAt + 1).toInt(), 2, 10, QLatin1Char('0'))
                   .arg(m.captured(timeAt + 2).toInt(), 2, 10, QLatin1Char('0'));
    }
    return sqlString(out);
}

QVector<Token> tokenize(const QString& s)
{
    // The order of the branches below counts: isWordChar() also accepts digits, so numbers must be
    // tried before words. Each branch moves i forward, which is what ends the loop.
    QVector<Token> out;
    const int n = int(s.size());
    int i = 0;
    // Starts with i on the opening mark and leaves it just after the closing one. With doubled
    // set, two closing marks in a row stand for one in the content ('a''b' gives a'b). Without a
    // closing mark the content runs to the end of the text.
    auto readQuoted = [&](QChar close, bool doubled) {
        QString content;
        ++i;
        while (i < n) {
            if (s[i] == close) {
                if (doubled && i + 1 < n && s[i + 1] == close) {
                    content += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            content += s[i++];
        }
        return content;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            const int b = i;
            while (i < n && s[i].isSpace()) ++i;
            out.push_back({Tok::Space, s.mid(b, i - b)});
        } else if (c == QLatin1Char('\'')) {
            out.push_back({Tok::String, readQuoted(QLatin1Char('\''), true)});
        } else if (c == QLatin1Char('"')) {
            out.push_back({Tok::String, readQuoted(QLatin1Char('"'), true)});
        } else if (c == QLatin1Char('[')) {
            out.push_back({Tok::Name, readQuoted(QLatin1Char(']'), false)});
        } else if (c == QLatin1Char('`')) {
            out.push_back({Tok::Name, readQuoted(QLatin1Char('`'), false)});
        } else if (c == QLatin1Char('#')) {
            const int close = int(s.indexOf(QLatin1Char('#'), i + 1));
            // Only a pair of # with a readable date between them is a literal. Otherwise this one
            // character is taken alone and the scan goes on right after it, so the text up to the
            // next # is still cut into tokens as usual.
            const QString lit = close > i ? dateLiteral(s.mid(i + 1, close - i - 1)) : QString();
            if (!lit.isEmpty()) {
                out.push_back({Tok::DateLit, lit});
                i = close + 1;
            } else {
                out.push_back({Tok::Op, QString(c)});
                ++i;
            }
        } else if (c.isDigit() && c.unicode() < 0x80) {
            const int b = i;
            while (i < n && s[i].isDigit()) ++i;
            if (i + 1 < n && s[i] == QLatin1Char('.') && s[i + 1].isDigit()) {
                ++i;
                while (i < n && s[i].isDigit()) ++i;
            }
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                // j looks ahead while i stays put until a digit confirms the exponent. 2e5 is one
                // number; for 4east i stays on the e, and the check below makes the whole a name.
                int j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit()) ++i;
                }
            }
            if (i < n && isWordChar(s[i])) {  // a name that begins with digits: 4port
                while (i < n && isWordChar(s[i])) ++i;
                out.push_back({Tok::Name, s.mid(b, i - b)});
            } else {
                out.push_back({Tok::Number, s.mid(b, i - b)});
            }
        } else if (isWordChar(c)) {
            const int b = i;
            while (i < n && isWordChar(s[i])) ++i;
            out.push_back({Tok::Word, s.mid(b, i - b)});
        } else {
            // Pairs are tried before single characters: if <> were cut into < and >, the rule for
            // <> Null would not find it.
            static const QStringList two = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                            QStringLiteral("!="), QStringLiteral("||"), QStringLiteral("==")};
            const QString pair = s.mid(i, 2);
            if (two.contains(pair)) {
                out.push_back({Tok::Op, pair});
                i += 2;
            } else {
                out.push_back({Tok::Op, QString(c)});
                ++i;
            }
        }
    }
    return out;
}

// A Jet LIKE pattern as an SQLite LIKE pattern with '\' as escape character.
QString likePattern(const QString& jet)
{
    QString out;
    for (int i = 0; i < jet.size(); ++i) {
        const QChar c = jet[i];
        if (c == QLatin1Char('*')) {
            out += QLatin1Char('%');
        } else if (c == QLatin1Char('?') || c == QLatin1Char('#')) {
            out += QLatin1Char('_');
        } else if (c == QLatin1Char('[')) {
            const int close = int(jet.indexOf(QLatin1Char(']'), i + 1));
            if (close == i + 2) {  // [*], [?], [#]: the character itself
                // The brackets go, and the character is escaped only if it is special to SQLite:
                // [*] becomes a plain *, [%] becomes \%.
                const QChar lit = jet[i + 1];
                if (lit == QLatin1Char('%') || lit == QLatin1Char('_') || lit == QLatin1Char('\\'))
                    out += QLatin1Char('\\');
                out += lit;
                i = close;
            } else if (close > i) {  // a character class: any one character
                out += QLatin1Char('_');
                i = close;
            } else {
                out += c;
            }
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            // These three are ordinary characters in a Jet pattern but special in the SQLite one,
            // so 50% becomes 50\%. This holds only together with the ESCAPE clause that
            // translate() adds.
            out += QLatin1Char('\\');
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

int nextSolid(const QVector<Token>& t, int i)
{
    // Starting from -1 gives the first token that is not a blank. As -1 is also the result for
    // "none", a chain of lookups must check each index before it trusts the next one.
    for (int j = i + 1; j < t.size(); ++j)
        if (t[j].kind != Tok::Space) return j;
    return -1;
}

int prevSolid(const QVector<Token>& t, int i)
{
    for (int j = i - 1; j >= 0; --j)
        if (t[j].kind != Tok::Space) return j;
    return -1;
}

bool isWord(const QVector<Token>& t, int i, const char* upper)
{
    // An index of -1 or past the end is simply no match, so results of nextSolid() and prevSolid()
    // can be passed in unchecked.
    return i >= 0 && i < t.size() && t[i].kind == Tok::Word && t[i].text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

bool isOp(const QVector<Token>& t, int i, const char* op)
{
    return i >= 0 && i < t.size() && t[i].kind == Tok::Op && t[i].text == QLatin1String(op);
}

QString functionName(const QString& jet)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("NZ"), QStringLiteral("ifnull")},     {QStringLiteral("IIF"), QStringLiteral("iif")},
        {QStringLiteral("UCASE"), QStringLiteral("upper")},   {QStringLiteral("LCASE"), QStringLiteral("lower")},
        {QStringLiteral("LEN"), QStringLiteral("length")},    {QStringLiteral("MID"), QStringLiteral("substr")},
    };
    // A function that is not in the table gives an empty string, and the caller then keeps the
    // name as written.
    return map.value(jet.toUpper());
}

}  // namespace

JetSql::Translation JetSql::translate(const QString& jetSql)
{
    QVector<Token> t = tokenize(jetSql);
    Translation result;
    // These three run parallel to t. Tokens are marked and never removed, so an index stays valid
    // while the rules look back and ahead.
    QVector<bool> drop(t.size(), false);
    QVector<QString> text(t.size());
    QVector<QString> suffix(t.size());

    for (int i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        switch (k.kind) {
        case Tok::Space:
        case Tok::Number:
        case Tok::Op: text[i] = k.text; break;
        case Tok::String: text[i] = sqlString(k.text); break;
        case Tok::Name: text[i] = quoteName(k.text); break;
        // Already a quoted SQL literal from dateLiteral(); quoting it again would make the quotes
        // part of the value.
        case Tok::DateLit: text[i] = k.text; break;
        case Tok::Word: text[i] = k.text; break;
        }
    }

    // The SET list of an UPDATE: its "=" assign (SET x = Null stays), and its
    // targets name a column without the table (SET Historial.Pilot = 3).
    const bool isUpdate = isWord(t, nextSolid(t, -1), "UPDATE");
    bool inSet = false;
    int depth = 0, setDepth = 0;
    for (int i = 0; i < t.size(); ++i) {
        if (drop[i]) continue;
        const Token& k = t[i];
        if (k.kind == Tok::Op && k.text == QLatin1String("(")) ++depth;
        if (k.kind == Tok::Op && k.text == QLatin1String(")")) --depth;
        // Inside the SET list only words at its own depth count, so the FROM and WHERE of a
        // subquery in parentheses do not end the list.
        if (isUpdate && k.kind == Tok::Word && (!inSet || depth == setDepth)) {
            const QString up = k.text.toUpper();
            if (up == QLatin1String("SET")) {
                inSet = true;
                setDepth = depth;
            } else if (up == QLatin1String("WHERE") || up == QLatin1String("FROM")) {
                inSet = false;
            }
        }
        // In UPDATE t SET a = IIf(b = Null, 0, 1) the first = is at the list's depth and assigns;
        // the second is one level deeper, so it is a comparison and becomes IS.
        const bool assigning = inSet && depth == setDepth;
        if (assigning && (k.kind == Tok::Word || k.kind == Tok::Name) &&
            (isWord(t, prevSolid(t, i), "SET") || isOp(t, prevSolid(t, i), ","))) {
            // A target stands right after SET or a comma. The = after the column is required too,
            // so that only a real target loses its table.
            const int dot = nextSolid(t, i);
            const int column = nextSolid(t, dot);
            if (isOp(t, dot, ".") && column >= 0 && (t[column].kind == Tok::Word || t[column].kind == Tok::Name) &&
                isOp(t, nextSolid(t, column), "=")) {
                for (int j = i; j < column; ++j) drop[j] = true;
                continue;
            }
        }
        if (k.kind == Tok::Word) {
            const QString up = k.text.toUpper();
            const int next = nextSolid(t, i);
            const int prev = prevSolid(t, i);
            const bool called = isOp(t, next, "(");
            const bool qualified = isOp(t, prev, ".");
            if ((up == QLatin1String("TRUE") || up == QLatin1String("FALSE")) && !called && !qualified) {
                text[i] = up == QLatin1String("TRUE") ? QStringLiteral("-1") : QStringLiteral("0");
            } else if (up == QLatin1String("DELETE")) {
                // Delete * from t / Delete t.* from t
                if (isOp(t, next, "*") && isWord(t, nextSolid(t, next), "FROM")) {
                    drop[next] = true;
                    // The blank after the star goes with it, so that Delete * from t leaves one
                    // blank between the two words and not two.
                    if (next + 1 < t.size() && t[next + 1].kind == Tok::Space) drop[next + 1] = true;
                } else if (next >= 0 && (t[next].kind == Tok::Word || t[next].kind == Tok::Name)) {
                    const int dot = nextSolid(t, next);
                    const int star = nextSolid(t, dot);
                    if (isOp(t, dot, ".") && isOp(t, star, "*") && isWord(t, nextSolid(t, star), "FROM")) {
                        for (int j = next; j <= star; ++j) drop[j] = true;
                        if (star + 1 < t.size() && t[star + 1].kind == Tok::Space) drop[star + 1] = true;
                    }
                }
            } else if (up == QLatin1String("LIKE") && next >= 0 && t[next].kind == Tok::String) {
                text[next] = sqlString(likePattern(t[next].text));
                // Kept apart from the text because it must follow the closing quote of the
                // pattern. A LIKE whose right side does not begin with a string literal is left as
                // it is.
                suffix[next] = QStringLiteral(" ESCAPE '\\'");
            } else if (up == QLatin1String("DISTINCTROW")) {
                text[i] = QStringLiteral("DISTINCT");
            } else if (up == QLatin1String("IN") && next >= 0 && t[next].kind == Tok::String && prev >= 0 &&
                       (t[prev].kind == Tok::Word || t[prev].kind == Tok::Name)) {
                // INSERT INTO t IN 'file' / FROM t IN 'file': a table of another file.
                const QString alias = QStringLiteral("vk_in") + QString::number(result.attachments.size() + 1);
                // The path is the bare content of the literal. Numbering starts at 1 in each call
                // and a file named twice gets two aliases, so attachments of one statement must be
                // gone before those of the next are made.
                result.attachments.push_back({alias, t[next].text});
                // The table name was already passed by the loop, so its text is replaced
                // afterwards, built from the token itself.
                text[prev] = alias + QLatin1Char('.') + quoteName(t[prev].text);
                drop[i] = true;
                drop[next] = true;
                for (int j = prev + 1; j < next; ++j) drop[j] = true;
            } else if (called && !qualified) {
                const QString f = functionName(k.text);
                if (!f.isEmpty()) text[i] = f;
            }
        } else if (k.kind == Tok::Op) {
            const int next = nextSolid(t, i);
            if (assigning && k.text == QLatin1String("=")) {
                // an assignment, not a comparison
            } else if ((k.text == QLatin1String("=") || k.text == QLatin1String("==")) && isWord(t, next, "NULL")) {
                // Only a Null on the right of the operator is recognised; the word itself stays as
                // written.
                text[i] = QStringLiteral("IS");
            } else if ((k.text == QLatin1String("<>") || k.text == QLatin1String("!=")) && isWord(t, next, "NULL")) {
                text[i] = QStringLiteral("IS NOT");
            } else if (k.text == QLatin1String("&")) {
                text[i] = QStringLiteral("||");
            }
        }
    }

    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (drop[i]) continue;
        // "IS" needs a blank before it when the operator followed a name directly (temps1= null).
        if ((text[i] == QLatin1String("IS") || text[i] == QLatin1String("IS NOT")) && t[i].kind == Tok::Op &&
            !out.isEmpty() && !out.back().isSpace())
            out += QLatin1Char(' ');
        out += text[i];
        out += suffix[i];
        // The same on the other side: x=null becomes x IS null. The test for Op leaves an IS that
        // the source wrote as a word alone.
        if ((text[i] == QLatin1String("IS") || text[i] == QLatin1String("IS NOT")) && t[i].kind == Tok::Op &&
            i + 1 < t.size() && t[i + 1].kind != Tok::Space)
            out += QLatin1Char(' ');
    }
    result.sql = out;
    return result;
}

// Only the text is handed on, not the attachments, so a criterion cannot name a table of another
// file.
QString JetSql::translateExpression(const QString& jetExpression) { return translate(jetExpression).sql; }

}  // namespace vk
