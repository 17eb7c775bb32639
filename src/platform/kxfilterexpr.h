#pragma once

#include "kxfield.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

// The text filter of the data set, parsed once against its fields:
//   NOME = 'ANA*' AND (VALOR >= 10.5 OR [DATA EMISSAO] < '31/01/2024') AND OBS IS NOT NULL
// Comparisons =, <>, <, >, <=, >=; AND, OR, NOT, parentheses; IS [NOT] NULL.
// A field name may be bracketed; literals are 'text' ('' for a quote), numbers
// with a dot, TRUE/FALSE; a literal is read in the type of the field it meets
// (dates as dd/mm/yyyy). A text literal ending in * matches a prefix with = and <>.
// A comparison with a null value is false.
class TKxFilterExpr {
public:
    // Throws EKxError with the reason when the text cannot be read, and when
    // parentheses and NOTs nest past 200 levels.
    TKxFilterExpr(const QString& text, const QVector<TKxFieldDef>& fields);
    ~TKxFilterExpr();
    TKxFilterExpr(const TKxFilterExpr&) = delete;
    TKxFilterExpr& operator=(const TKxFilterExpr&) = delete;

    const QString& Text() const { return m_text; }
    // `options` are TFilterOption flags (foCaseInsensitive, foNoPartialCompare).
    bool Matches(const QVector<QVariant>& values, int options) const;

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
};
