#pragma once

#include "kxvalues.h"
#include "nfexml.h"

#include <QDate>
#include <QString>

#include <functional>

// Payable or receivable titles from NF-e XML files issued or received
// outside the program: one title per duplicate of the billing group, the
// counterpart found by its CNPJ/CPF or registered from the file. A title
// already present for its company, party and number is never made twice.
// Every step is written to the log; failures in red, and counted.
class TGeraFinXmlHandle final {
public:
    enum TTipo : int { Pagar = 0, Receber = 1 };
    enum TCor : int { Info, Erro, Separador };
    using TLog = std::function<void(const QString& linha, TCor cor)>;

    // The appropriation (0 = none) goes to every title as one apportionment row.
    TGeraFinXmlHandle(TLog log, int apropriacao);

    // The whole import of one file.
    void ImportaArquivo(const QString& caminho, int tipo);

    // The company the titles of the kind belong to: the receiving company
    // the session company names, else itself.
    int EmpresaTitulos(int tipo) const { return tipo == Receber ? m_empresaCRec : m_empresaCPag; }
    bool PertenceEmpresa() const;
    qint64 GetCliFor(int tipo);
    qint64 CadastraCliFor(const QString& grupo, const QString& grupoEndereco);
    bool ExisteTituloPagar(qint64 cliFor, const QString& numero) const;
    bool ExisteTituloReceber(qint64 cliFor, const QString& numero) const;
    void GeraTituloPagar(qint64 cliFor, const QString& numero, const QString& arquivo, const TKxDecimal& valor,
                         const QDate& vencimento, const QDate& emissao);
    void GeraTituloReceber(qint64 cliFor, const QString& numero, const QString& arquivo, const TKxDecimal& valor,
                           const QDate& vencimento, const QDate& emissao);

    void LogInfo(const QString& linha) const;
    void LogErro(const QString& linha) const;
    void LogSeparador() const;

    // Titles made, and titles or files that failed, over the handle's life.
    int Importados() const { return m_importados; }
    int Falhas() const { return m_falhas; }

private:
    // The log, the checks and the counts around one title; `grava` makes it
    // inside the transaction this opens.
    void GeraTitulo(const QString& numero, const QString& arquivo, bool existe, const std::function<void()>& grava);

    TLog m_log;
    int m_apropriacao = 0;
    int m_empresa = 0;
    int m_empresaCPag = 0;
    int m_empresaCRec = 0;
    TNFeXml m_xml;
    QString m_arquivo;
    int m_importados = 0;
    int m_falhas = 0;
};
