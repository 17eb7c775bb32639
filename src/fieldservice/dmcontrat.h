#pragma once

class QObject;
class TKxDataSet;

// The equipment-contract statements the field-service registers use; each
// screen gets data sets of its own.
class TDMContrat final {
public:
    // The contract-cancel reason by key (text parameter PK_MOTIVOCONTRATOSERVICO).
    TKxDataSet* CriaFatMotivoContratoServico(QObject* owner) const;
};

TDMContrat* DMContrat();
