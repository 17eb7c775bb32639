#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

// The calculator table: a formula shown as a row of token boxes with a caret,
// edited one key at a time so that it always reads as a formula (operators
// between operands, parentheses in pairs, one comma per number). Operands
// are a prefix ("@" a document value, "&" a variable), an optional qualifier
// and a name, written prefix:qualifier:name.
class TGRCalcTable : public QWidget {
    Q_OBJECT
public:
    enum TTipo { tNumero, tOperador, tAbre, tFecha, tOperando };
    struct TToken {
        TTipo Tipo = tNumero;
        QString Texto;
        QString Prefixo;
        QString Qualificador;
    };

    explicit TGRCalcTable(QWidget* parent = nullptr);

    QString CalcString() const;
    void SetCalcString(const QString& texto);

    // One key: a digit, ",", "+", "-", "*", "/", "(" or "<" (delete).
    void TypeChar(QChar tecla);
    // A field ("@", with its ID) or a variable ("&") at the cursor.
    void AddOperand(const QString& caption, const QString& marker, const QString& id = QString());
    // True when the formula evaluates with every operand valued 1; the text
    // then becomes the evaluator's normalised form.
    bool Normalize();
    void ClearAll();
    // Makes the token at the index the current one: the cursor goes right
    // behind it (-1: the cursor to the start).
    void Select(int index);
    bool IsField(int index) const;
    bool IsVariable(int index) const;

    // The caret: how many tokens stand before it.
    int Cursor() const { return m_cursor; }
    void SetCursor(int posicao);
    bool MoveEsquerda();
    bool MoveDireita();
    const QVector<TToken>& Tokens() const { return m_tokens; }

    QSize sizeHint() const override;

signals:
    void Alterado();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const TToken* Anterior() const;
    void InsereToken(const TToken& token);
    void Apaga();
    int ParDe(int indice) const;
    static QString TextoDe(const TToken& token);

    // The token under a point of the strip: -1 before the first, the last
    // one right of it.
    int TokenAt(const QPoint& point) const;

    QVector<TToken> m_tokens;
    int m_cursor = 0;
    // The cursor's blink: shown or hidden.
    bool m_cursorOn = true;
    class QTimer* m_blink = nullptr;
};
