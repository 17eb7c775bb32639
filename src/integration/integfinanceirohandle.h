#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QStringList>

// One line of a title file from an outside system: a receivable title, a
// payable title or the apportionment of a payable title already imported.
// The fields are separated by ";" and the line is committed by itself: a
// line that fails leaves nothing and its result tells why.
class TIntegFinanceiroHandle final {
public:
    // How the line names its party: the register's reference, the CPF/CNPJ or
    // the party's code ("Pesquisa por:" of the screen).
    enum TPesquisa { PorReferencia = 0, PorCnpj = 1, PorCodigo = 2 };

    explicit TIntegFinanceiroHandle(int pesquisa);

    // Kinds "10"/"11" and the short line of at most nine fields.
    void ImportaReceber(const QString& linha, QString& resultado);
    // Kinds "20" (a title) and "21" (the apportionment of a stored title).
    void ImportaPagar(const QString& linha, QString& resultado);

    // The fields of a line: cut at ";" (and at CR and LF), blanks at a field's
    // start skipped, a quoted field may hold ";", empty fields dropped.
    static QStringList SeparaCampos(const QString& linha);
    // A value as typed in the region: digits with "," before the decimals,
    // no thousands separator. Raises on anything else.
    static TKxDecimal Valor(const QString& texto);
    // A date as typed in the region: day/month/year. Raises on anything else.
    static QDate Data(const QString& texto);

    // The look-ups of the lines; 0 when nothing matches.
    qint64 CliForPorReferencia(const QString& referencia, bool receber) const;
    qint64 CliForPorCnpj(const QString& cnpj) const;
    qint64 CliForPorCodigo(const QString& codigo) const;
    qint64 ApropriacaoPorApelido(const QString& apelido) const;
    qint64 CentroCustoPorApelido(const QString& apelido) const;
    qint64 CentroCustoPorCodigo(const QString& codigo) const;
    QString NumDoctoPadrao(qint64 cliFor) const;

private:
    // Each returns the line's result or raises; the caller turns a raise into
    // "Falha na Integração: " + its message.
    QString ImportaTituloReceber(const QStringList& campos);
    QString ImportaReceberCurto(const QStringList& campos);
    QString ImportaTituloPagar(const QStringList& campos);
    QString ImportaRateioPagar(const QStringList& campos);

    int m_pesquisa;
};
