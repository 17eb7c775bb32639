#pragma once

#include "kxvalues.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>

// A stored NFS-e, whatever city family wrote it (ABRASF 1.00 and 2.0x, São
// Paulo's, Campinas' and the others read by the same names), read with the
// XML parser into the values its printout shows.
struct TNFSeDocumento {
    struct TParte {
        QString Nome;
        QString CpfCnpj;        // digits
        QString InscricaoMunicipal;
        QString Endereco;       // street, number, complement and district
        QString Cep;
        QString Email;
    };

    QString Numero;
    QString CodigoVerificacao;
    QDate DataEmissao;
    QString DataEmissaoTexto;   // as the city wrote it
    TParte Prestador;
    TParte Tomador;
    QString Discriminacao;
    TKxDecimal ValorServicos;
    TKxDecimal ValorDeducoes;
    TKxDecimal BaseCalculo;
    TKxDecimal Aliquota;
    TKxDecimal ValorIss;
    TKxDecimal ValorLiquido;
    bool IssRetido = false;

    // Refuses an empty XML ("Xml não possui valor") and one that is not XML
    // or holds no NFS-e number.
    static TNFSeDocumento Le(const QByteArray& xml);
    // The row its printout reads, by the print module's names: money as
    // "1.500,00", the rate in percent, CPF/CNPJ with their punctuation.
    QHash<QString, QString> Valores() const;
    // "1234.5" as the XML writes decimals; false when it is not one.
    static bool LeDecimal(const QString& texto, TKxDecimal* valor);
};
