#pragma once

#include <QString>
#include <QVector>

#include <memory>

class TKxDataSet;

// The checks of the party register after an import: every address of every
// client and supplier is checked and only the rows that fail stay, with the
// failed checks named in ERRO.
class TConfImportacaoHandle final {
public:
    // The checks in the order they run and their captions are written.
    enum TVerificacao {
        vCNPJCPF,
        vCodIBGE,
        vAtividade,
        vTelefone,
        vEndereco,
        vNumero,
        vCep,
        vBairro,
        vMunicipio,
        vUF,
        vPais,
        vCNPJEndereco,
        vIE,
        vQuantidade
    };

    TConfImportacaoHandle();
    ~TConfImportacaoHandle();
    TConfImportacaoHandle(const TConfImportacaoHandle&) = delete;
    TConfImportacaoHandle& operator=(const TConfImportacaoHandle&) = delete;

    static QString Legenda(TVerificacao verificacao);

    TKxDataSet* GetDataSet() const { return m_dados.get(); }
    // Runs the checks marked (indexed by TVerificacao) over the listing.
    void Executa(const QVector<bool>& marcadas);

    // A CPF (11 digits) or CNPJ (14 digits) with its check digits; a text of
    // another length, with a character that is not a digit, or of one digit
    // repeated fails.
    static bool ValidaCNPJCPF(const QString& documento);

private:
    std::unique_ptr<TKxDataSet> m_dados;
};
