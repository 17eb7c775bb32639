#pragma once

#include <QString>

#include <memory>

class TKxDataSet;
class TKxFormatText;

// The city's return of an RPS file: reads it into the detail table, marks the
// RPS the company does not have, and stores each NFS-e number, verification
// code and reading date in its note's service e-invoice record. The caller
// holds the transaction, so an import is kept whole or not at all.
class TNFEEletronicaImportHandle final {
public:
    TNFEEletronicaImportHandle();
    ~TNFEEletronicaImportHandle();
    TNFEEletronicaImportHandle(const TNFEEletronicaImportHandle&) = delete;
    TNFEEletronicaImportHandle& operator=(const TNFEEletronicaImportHandle&) = delete;

    QString Arquivo;
    // The detail table (the screen's, not owned).
    TKxDataSet* Detalhe = nullptr;
    int Importadas = 0;

    static std::unique_ptr<TKxFormatText> LayoutRetorno();
    void LeArquivo();
    void CarregaRetorno(TKxFormatText* arquivo);
    void ValidaRetorno();
    int QtdNotaEletronica(double numero, const QString& serie) const;
    void ImportaRetorno();
    // The record of the RPS (number and series) whose company has the
    // provider's registration; 0 when none.
    static int GetPkNotaEletronica(double numero, const QString& inscricao, const QString& serie);

    static const QString MsgEmpresaIncorreta;
    static const QString MsgRpsInexistente;

    // Registrations compared as their digits without leading zeros, so
    // "1.234.567-8" and "012345678" are the same company.
    static QString InscricaoNormalizada(const QString& texto);
};
