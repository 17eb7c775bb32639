#pragma once

#include "entidadecustom.h"

// A collection (CNAB) profile: which bank, which layouts write the remittance
// and read the return, where the remittance goes, the company's accounts and
// the company-level macro values, and the two running numbers the files need.
// Load it by key before asking for a number.
class TFinCNABDef : public TEntidadeCustom {
public:
    TFinCNABDef() = default;

    // The folder of the remittance file.
    QString GetCaminhoArquivo();
    // The next remittance file number, used up at once: a remittance that
    // fails afterwards leaves a gap rather than a number written twice.
    int ProximaSequenciaArquivo();
    // The next our number, taken in the caller's transaction (see
    // TSequenciaPerfil::NaTransacao).
    qint64 ProximoNossoNumero();

protected:
    void DefineEntity() override;
    void ValidField(const QString& fieldName, bool allFields) override;

private:
    void ExigeRegistro();
    qint64 Chave();
    // The number read back into the row shown, when it holds no edit of its own.
    void Reflete(const QString& campo, qint64 valor);
};
