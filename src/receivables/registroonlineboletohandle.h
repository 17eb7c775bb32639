#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TKxDataSet;
struct TKxHttpsResposta;

// Registers open receivable titles with the banks through the outside
// gateway: bank "237" and bank "341" each through a page of their own. A
// title the bank accepts gets its bank number and the situation 5. Refusals
// and failures go to the log; the account's credentials never do.
class TRegistroOnLineBoletoHandle final {
public:
    using TLog = std::function<void(const QString&)>;

    explicit TRegistroOnLineBoletoHandle(TLog log);
    ~TRegistroOnLineBoletoHandle();

    // Gateway address (https) and the authority to trust instead of the
    // system's (tests). The address defaults to the program's setting.
    QString Endereco;
    QString CaFile;

    // Opens the open titles of the account issued in the period; the query
    // replaces the previous one and is what RegistraTitulo walks.
    TKxDataSet* SelecionaTitulosRegistro(qint64 contaCorrente, const QDate& dataFinal, const QDate& dataInicial);
    TKxDataSet* Titulos() const { return m_titulos.get(); }

    // Registers the current title: bank "237" or "341"; any other bank is
    // passed over in silence.
    void RegistraTitulo();
    void RegistraBradesco();
    // A failed request (no answer at all) raises and ends the run.
    void RegistraItau();

    void GravaRegistro237(const QString& nossoNumero);
    void GravaRegistro341(const QString& nossoNumero);

    // The answer cut at "|" and line breaks, empty parts dropped, quoted
    // text kept whole.
    static QStringList Partes(const QString& resposta);
    // The check digit of bank "237" over the wallet and the our number.
    static QString Digito237(const QString& carteira, const QString& nossoNumero);

    static const QByteArray UserAgent;

    // The company's bank accounts for the wizard's choice: PK_CONTACORRENTE, CONTA.
    static std::unique_ptr<TKxDataSet> ContasDaEmpresa(qint64 empresa);

private:
    TKxHttpsResposta Posta(const QString& pagina, const QByteArray& corpo) const;
    void Registra(int situacao, const QString& numero, const QString& texto);
    void Log(const QString& linha) const;

    TLog m_log;
    std::unique_ptr<TKxDataSet> m_titulos;
    // Values kept from the log (the credentials of the account in use).
    QStringList m_segredos;
    // The account whose credentials failed their check: its titles stop.
    bool m_credenciaisInvalidas = false;
};
