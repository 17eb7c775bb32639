#pragma once

#include "kxconnection.h"
#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The statements around the sending of bank slips: the receivable titles whose
// slips are made and sent, the titles for the banks' on-line registration, and
// the e-mail subject and body kept per bank account.
class TEnviarBoletoDAO final {
public:
    TEnviarBoletoDAO() = delete;

    // Where a company's slip files go, so that the note's e-mail finds them:
    // the configured temporary folder (the system's when empty) + "Emp" + company.
    static QString PastaBoletos(const QString& pastaTemporaria, int empresa);

    // The subject and body of the slip e-mail of the account with that
    // number; empty when no account has it.
    static QString AssuntoMail(const QString& numero);
    static QString CorpoMail(const QString& numero);

    // Titles of the session company in situations 1, 2, 4 and 5 due ("V") or
    // issued (anything else) in the period, with one address per client (the
    // default one, billing first). Account 0 means every account; without
    // `incluirComNossoNumero` titles that already have an our number are left
    // out. `condicao` is appended as it stands: callers build it in program
    // code from integer keys, never from typed text.
    static TSqlComando SelecionaTitulos(const QString& tipoData, qint64 contaCorrente, const QDate& dataInicial,
                                        const QDate& dataFinal, const QString& condicao,
                                        bool incluirComNossoNumero);
    static TSqlComando SelecionaTitulos(const QString& tipoData, qint64 contaCorrente, const QDate& dataInicial,
                                        const QDate& dataFinal, const QString& condicao,
                                        bool incluirComNossoNumero, qint64 empresa, TKxServerType servidor);
    // Open titles (situation 1) of the account issued in the period, for the
    // banks' on-line registration. The account's client id, secret and key
    // come as the bank-account screen stores them: encrypted (TCofreSegredos).
    static TSqlComando SelecionaTitulosRegistro(qint64 contaCorrente, const QDate& dataInicial,
                                                const QDate& dataFinal);
    static TSqlComando SelecionaTitulosRegistro(qint64 contaCorrente, const QDate& dataInicial,
                                                const QDate& dataFinal, qint64 empresa);

    // The condition that keeps one address per client, for the server's dialect.
    static QString UmEnderecoPorCliente(TKxServerType servidor);
};
