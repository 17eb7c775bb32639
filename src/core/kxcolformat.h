#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <limits>

class TKxFormatText;

// One column of a record layout of the fixed-width file engine: its positions
// (1-based, inclusive), its type letter ("C" text, "N" number, "D" date, "H"
// time), its decimals, the value the caller fills before a line is written (or
// the value read from a line) and a default for the layout's fillable columns.
// The date, time, separator and zero-padding settings come from the engine that
// owns the column; a column without one uses the program's own formats.
class TKxColFormat {
public:
    explicit TKxColFormat(TKxFormatText* engine = nullptr);

    // The furthest position and the most decimals a layout may ask for. Layouts
    // come from stored definitions: beyond these a definition is refused, and a
    // column or line is never built.
    static constexpr int MaxPosicao = 99999;
    static constexpr int MaxDecimais = 18;

    int Fim = 0;
    int Inicio = 0;
    int Decimal = 0;
    QString Formato = QStringLiteral("C");  // only the first character counts
    QVariant Padrao;                        // the default value (RestauraPadrao)

    const QString& Nome() const { return m_nome; }
    // Kept trimmed and in upper case.
    void SetNome(const QString& nome);
    // Without overflow whatever the positions hold.
    int Tamanho() const
    {
        const qint64 tamanho = qint64(Fim) - qint64(Inicio) + 1;
        return int(qBound(qint64(std::numeric_limits<int>::min()), tamanho, qint64(std::numeric_limits<int>::max())));
    }
    // Where the column starts in a line, from 0; a start before 1 counts as 1.
    qsizetype PosicaoInicial() const { return Inicio > 1 ? Inicio - 1 : 0; }
    TKxFormatText* Engine() const { return m_engine; }

    const QVariant& Value() const { return m_nulo ? ValorNulo() : m_value; }
    void SetValue(const QVariant& value)
    {
        m_value = value;
        m_nulo = false;
        m_invalido = false;
    }
    // The text last read (SetTexto) was not of the column's type: a number
    // with anything but what the engine itself writes there, or a date or time
    // that is neither blank (spaces or zeros) nor real. The value is then null.
    bool Invalido() const { return m_invalido; }
    // The text the last reading refused, for the message that names it
    // (empty when nothing was refused).
    QString TextoLido() const { return m_invalido ? m_textoLido : QString(); }

    // The value as text: empty for null, numbers with a decimal comma, dates dd/mm/yyyy.
    QString AsString() const;
    // The trimmed text as an integer; 0 when it is not one.
    int AsInteger() const;
    // The text read as a number with a decimal comma, in ten-thousandths; 0 when it is not one.
    qint64 AsCurrency() const;
    // Throws EKxError when the value is null or not a date.
    QDateTime AsDateTime() const;

    // The setters store the value as given; formatting happens when the line is built.
    void SetAsString(const QString& value) { Guarda(value); }
    void SetAsInteger(qint64 value) { Guarda(value); }
    // Ten-thousandths, as TKxField::AsCurrency gives them.
    void SetAsCurrency(qint64 tenThousandths);
    void SetAsDateTime(const QDateTime& value) { Guarda(value); }
    void SetAsDateTime(const QDate& value) { Guarda(value); }

    // The text this column puts into a line. A number column's null or text value
    // is replaced by the number written. A number that does not fit the column, a
    // negative one without room for its sign, or a date or time longer than the
    // column is refused (EKxError naming the column): nothing is ever cut.
    // A column past MaxPosicao or with more than MaxDecimais decimals is refused
    // too (EKxError naming the column).
    QString TextoFormatado();
    // Sets the value from the text at the column's positions in a line read.
    // A number is read as the engine writes it: blanks on the left, a minus
    // sign, digits, the engine's decimal separator before the decimals (and
    // blanks on the right of a whole number); anything else leaves the value
    // null and Invalido() true, never a number made of the digits found.
    void SetTexto(const QString& texto) { SetTexto(QStringView(texto)); }
    void SetTexto(QStringView texto);
    void RestauraPadrao();

    // Writes TextoFormatado into `out`, reusing its storage; or, when `direto` is
    // given and the text has exactly the column's length, straight into it
    // (the line being built) and returns true.
    bool FormatTo(QString& out, char16_t* direto = nullptr);
    // Clears value and name: the spare column that unknown names get.
    void Limpa();

private:
    friend class TKxColFormatList;

    const QString& MascaraData() const;
    const QString& MascaraHora() const;
    bool FormatText(QString& out, char16_t* direto) const;
    bool FormatNumber(QString& out, char16_t* direto);
    bool FormatDate(QString& out, char16_t* direto) const;
    bool FormatTime(QString& out, char16_t* direto) const;
    bool FormatOther(QString& out) const;
    [[noreturn]] void RefuseWidth(const QString& text) const;
    void CheckLimits() const;
    QString Descricao() const;
    static const QVariant& ValorNulo();

    // Stores a value into the variant already there when it holds the same type:
    // a line's columns are refilled by the hundred thousand.
    template <typename T>
    void Guarda(const T& valor)
    {
        // A value kept inside the variant (not shared with any copy) is ours alone.
        const QVariant::DataPtr& d = m_value.data_ptr();
        if (!d.is_shared && d.type() == QMetaType::fromType<T>())
            *static_cast<T*>(const_cast<void*>(d.storage())) = valor;
        else if (m_value.typeId() == QMetaType::fromType<T>().id())
            *static_cast<T*>(m_value.data()) = valor;
        else
            m_value = QVariant::fromValue(valor);
        m_nulo = false;
        m_invalido = false;
    }

    // Leaves the value null and remembers the text refused.
    void Recusa(QStringView texto);

    // The value; while m_nulo it reads as null and only keeps its storage for the
    // next value of the same type.
    QVariant m_value;
    bool m_nulo = false;
    bool m_invalido = false;
    QString m_textoLido;  // kept only when refused
    QString m_nome;
    TKxFormatText* m_engine = nullptr;
    size_t m_hash = 0;     // of the name without regard to case, for quick lookups
    bool m_macro = false;  // the name holds "#": a fillable column of a definition
};

// Text of a column value as the engine shows it (AsString).
QString KxColValueText(const QVariant& value);
// Hash of a name without regard to case and surrounding blanks.
size_t KxColNameHash(QStringView name);
