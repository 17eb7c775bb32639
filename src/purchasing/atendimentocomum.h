#pragma once

// Small helpers shared by the purchase fulfilment handles (from requests and
// from quotations): scratch data-set fields, typed reads, SQL quoting and a
// guard that keeps a data set's position while it is walked.

#include "kxdataset.h"
#include "kxfield.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace atendimentocomum {

inline void Campo(TKxDataSet& dados, const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    if (tipo == ftBCD)
        def.Precision = 18;
    dados.FieldDefs().append(def);
}

inline TKxField* F(TKxDataSet& dados, const char* campo)
{
    return dados.FieldByName(QString::fromLatin1(campo));
}

inline TKxDecimal Dec(TKxDataSet& dados, const char* campo)
{
    return F(dados, campo)->AsBCD();
}

inline QString Texto(TKxDataSet& dados, const char* campo)
{
    return F(dados, campo)->AsString();
}

// A value pasted into a look-up condition, quoted as SQL text.
inline QString Aspas(const QString& valor)
{
    QString texto = valor;
    texto.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + texto + QLatin1Char('\'');
}

inline TKxDecimal DecimalDe(const QVariant& valor)
{
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    if (valor.isNull())
        return TKxDecimal();
    return TKxDecimal::FromInt(valor.toLongLong());
}

// The fiscal operations the automation allows, as a condition on the operation
// key; empty when none is a number (no restriction).
inline QString FiltroOperacoes(const QStringList& operacoes)
{
    QStringList chaves;
    for (const QString& chave : operacoes) {
        bool ok = false;
        const qint64 valor = chave.trimmed().toLongLong(&ok);
        if (ok)
            chaves << QString::number(valor);
    }
    if (chaves.isEmpty())
        return QString();
    return QStringLiteral("pk_OperNota in (") + chaves.join(QLatin1Char(',')) + QStringLiteral(") ");
}

// The formulas the automation allows, as a condition on the formula key; none
// allowed gives a condition no row meets.
inline QString FiltroMacros(const QStringList& macros)
{
    QStringList chaves;
    for (const QString& chave : macros)
        chaves << Aspas(chave);
    if (chaves.isEmpty())
        return QStringLiteral("0<>0");
    return QStringLiteral("pk_macro in (") + chaves.join(QLatin1Char(',')) + QStringLiteral(") ");
}

inline bool Vazio(TKxDataSet& dados)
{
    return !dados.Active() || dados.IsEmpty();
}

// Keeps the data set's position and controls however the walk ends.
class TPosicao final {
public:
    explicit TPosicao(TKxDataSet& dados) : m_dados(dados), m_marca(dados.GetBookmark()) { m_dados.DisableControls(); }
    ~TPosicao()
    {
        if (m_marca && m_dados.BookmarkValid(m_marca))
            m_dados.GotoBookmark(m_marca);
        m_dados.EnableControls();
    }
    TPosicao(const TPosicao&) = delete;
    TPosicao& operator=(const TPosicao&) = delete;

private:
    TKxDataSet& m_dados;
    TKxBookmark m_marca;
};

} // namespace atendimentocomum
