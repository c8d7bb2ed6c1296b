#pragma once
// The one translator from the Jet SQL the program writes to SQLite:
//   Delete * from t            -> DELETE FROM t
//   True / False               -> -1 / 0 (Jet's Boolean values)
//   LIKE 'ab*c?'               -> LIKE 'ab%c_' ESCAPE '\' (% and _ kept literal)
//   x = Null / x <> Null       -> x IS NULL / x IS NOT NULL (SET x = Null stays)
//   UPDATE t SET t.x = 1       -> UPDATE t SET x = 1
//   "text"                     -> 'text' (Jet's double-quoted literals)
//   [name], 4port              -> "name", "4port"
//   #12/31/2002 10:30:00#      -> '2002-12-31 10:30:00'
//   a & b                      -> a || b
//   Nz(, IIf(, UCase(, LCase(, Len(, Mid( -> ifnull(, iif(, upper(, lower(, length(, substr(
//   INSERT INTO t IN 'f1' SELECT * FROM t IN 'f2'
//                              -> ATTACH f1 AS vk_in1, f2 AS vk_in2;
//                                 INSERT INTO vk_in1."t" SELECT * FROM vk_in2."t"
// Text comparisons need no translation: every text column compares without
// regard to case (NOCASE), as Jet's did.
#include <QPair>
#include <QString>
#include <QVector>

namespace vk {

class JetSql {
public:
    struct Translation {
        QString sql;
        // Files a statement names with IN 'file': schema alias and path, to
        // be attached before the statement and detached after it.
        QVector<QPair<QString, QString>> attachments;
    };
    // Translates a whole statement.
    static Translation translate(const QString& jetSql);
    // Translates a criterion (the text after WHERE) for FindFirst.
    static QString translateExpression(const QString& jetExpression);
};

}  // namespace vk
