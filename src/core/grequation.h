#pragma once

#include "grobject.h"

#include <QString>
#include <QStringList>
#include <functional>

// An arithmetic expression over numbers and identifiers, the identifiers
// valued by the caller. Precedence is by parenthesising: "*" binds tighter
// than "/", "/" than "+", "+" than "-" (so a-b+c is a-(b+c)). Division by
// zero gives 0. Numbers use the comma as decimal separator.
class TGREquation : public TGRObject {
public:
    // Called with an identifier and a value of 0 to fill in.
    using TGetValueEvent = std::function<void(const QString& identifier, double& value)>;

    explicit TGREquation(TGRObject* boss = nullptr);

    QString Expression() const { return m_expression; }
    // A different text clears the cached normalized text and tokens.
    void SetExpression(const QString& expression);

    QString GetNormalized();
    const QStringList& GetTokens();
    // The tokens, one a line.
    QString GetTokensText();

    // Throws EKxError("String equation not parsed.") on an unclosed "(" and
    // EKxError on a number that does not convert.
    double Calculate();

    void SetOnGetValue(TGetValueEvent handler) { m_onGetValue = std::move(handler); }

    static QString Normalize(const QString& expression);
    static QStringList Tokenize(const QString& normalized);

private:
    double Evaluate(int first, int last);
    double ReadOperand(int& pos, int last);
    int FindClosing(int from, int last) const;

    QString m_expression;
    QString m_normalized;
    QStringList m_tokens;
    TGetValueEvent m_onGetValue;
};
