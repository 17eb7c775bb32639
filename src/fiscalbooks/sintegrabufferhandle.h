#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

// The rows of a Sintegra file before it is written, one list per record type.
// Amounts are kept in reais (quantities in units, rates in percent) and take
// their implied decimals only when the line is written, where a value that is
// negative or wider than its column is refused.
class TSintegraBufferHandle final {
public:
    struct TRegistro10 {
        int Empresa = 0;
        QString Cnpj, InscEst, RazaoSocial, Municipio, Uf, Fax;
        QDate DtInicio, DtFinal;
        int CIdentEst = 0, CIdentNat = 0, CFinArq = 0;
    };
    struct TRegistro11 {
        QString Logradouro, Numero, Complemento, Bairro, Cep, Contato, Telefone;
    };
    // Records 50 to 53 share the participant and note they describe.
    struct TParticipante {
        QString Cnpj, InscEst, Uf, Serie, Numero;
        QDate DtEmissao;
        int Modelo = 0;
        int Cfop = 0;
        QString Emitente;
    };
    struct TRegistro50 {
        TParticipante P;
        TKxDecimal VTotal, VBIcms, VIcms, VIsen, VOutras, AliqIcms;
        QString Situacao;
    };
    struct TRegistro51 {
        TParticipante P;
        TKxDecimal VTotal, VIpi, VIsen, OutrasIpi;
    };
    struct TRegistro53 {
        TParticipante P;
        TKxDecimal VBIcms, VIcms, DespAcess;
    };
    struct TRegistro54 {
        TParticipante P;
        QString Cst, CodProd;
        int NumItem = 0;
        TKxDecimal Quantidade, VProd, VDesc, VBIcms, VBIcmsSub, VIpi, AliqIcms;
    };
    struct TRegistro74 {
        QDate DtInvent;
        QString CodProd, CodPosse, CnpjProp, InscEstProp, UfProp;
        TKxDecimal Quantidade, VBrutoProd;
    };
    struct TRegistro75 {
        QDate DtIni, DtFim;
        QString CodProd, CodNbmSh, Descricao, Unidade;
        TKxDecimal AliqIpi, AliqIcms, RedBsIcms, VBsIcmsSbTb;
    };
    struct TRegistro90 {
        QString Cnpj, InscEst;
        int TipoTotaliz = 0;
        int TotalReg = 0;
    };

    std::optional<TRegistro10> Registro10;
    std::optional<TRegistro11> Registro11;
    QVector<TRegistro50> Registros50;
    QVector<TRegistro50> Canceladas;  // written as record 50 with situation "S"
    QVector<TRegistro51> Registros51;
    QVector<TRegistro53> Registros53;
    QVector<TRegistro54> Registros54;
    QVector<TRegistro74> Registros74;
    QVector<TRegistro75> Registros75;
    QVector<TRegistro90> Registros90;

    void Limpa();
};
