#pragma once

#include "business.h"

#include <QPointer>

class TMunicipio;

// The addresses of a party (child "Enderecos" of TCliForGeneric). One address
// may serve several kinds at once; it is "the" address of a kind when it
// carries the kind's flag and EndDefault.
class TCliForEndereco : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_endCliFor = 1,
        fk_cliFor,
        fk_municipio,
        Entrega,
        Comercial,
        EndDefault,
        Faturamento,
        Cobranca,
        Endereco,
        Complemento,
        Bairro,
        CEP,
        fk_uf,
        Numero,
        fk_transp,
        fk_transpRedesp,
        zfmcodmunicipio,
        codigosuframa,
        ie,
        cnpj_cpf,
        fk_pais,
        pontoRef,
        ccm,
    };

    // Kinds of address LocateTipo takes.
    enum TTipoEndereco : int {
        teEntrega = 0,
        teComercial = 1,
        teFaturamento = 2,
        teCobranca = 3,
    };

    // Brazil's key in ALLPAIS, where every new address starts.
    static constexpr int PaisBrasil = 1058;

    Q_INVOKABLE explicit TCliForEndereco(QObject* owner = nullptr);
    ~TCliForEndereco() override;

    // Puts the list on the first default address of the kind and answers true;
    // without one the list stays on the row it was on and the answer is false.
    // An unknown kind finds nothing.
    bool LocateTipo(int tipo);
    bool LocateEntrega() { return LocateTipo(teEntrega); }
    bool LocateComercial() { return LocateTipo(teComercial); }
    bool LocateFaturamento() { return LocateTipo(teFaturamento); }

    // The municipality of the current address: the same object on every call,
    // loaded again only when the key changed; nil when the address has none.
    TMunicipio* GetMunicipio();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;

private:
    QPointer<TMunicipio> m_municipio;
};
