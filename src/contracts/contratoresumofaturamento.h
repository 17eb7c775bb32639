#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;
class TRelatorio;

// The "Resumo de Faturamento" of one client built in code over the rows of
// TContratoManutencaoHandle::GetResumoFaturamento: a header with the
// company's logo, a group per billing date with its totals, the detail rows
// (a repeated item, flagged "X", shows only its series and licence), the
// report's totals and a footer with the system's name.
class TContratoResumoFaturamento final {
public:
    TContratoResumoFaturamento() = delete;

    static std::unique_ptr<TRelatorio> CriaRelatorio(TKxDataSet* dados, const QString& periodo,
                                                     const QString& cliente);
    // "Período: 01/03/2024 à 31/03/2024"
    static QString Periodo(const QDate& inicio, const QDate& fim);
    // "12 - NOME DO CLIENTE"
    static QString TextoCliente(qint64 cliente, const QString& nome);
    // The client's PDF in the folder: the client text without "\\" and "/",
    // without accents, + ".pdf".
    static QString NomeArquivo(const QString& pasta, const QString& textoCliente);
    // Writes the report to a PDF of a name no other send uses in the temporary
    // folder, e-mails it to the client and deletes it, also on failure; the
    // reason a client was not sent to goes to Log.
    static void EnviaPorEmail(const TRelatorio& relatorio, const QString& pastaTemporaria, qint64 cliente,
                              QStringList& log);

    static const QString Titulo;
};
