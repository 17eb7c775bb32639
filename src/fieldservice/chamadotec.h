#pragma once

#include "business.h"

class TCliForGeneric;
class TFormulaFiscal;
class TProduto;
class TChamadoTecProd;
class TChamadoTecItem;
class TTiposOs;

// A call of the help desk: who called, the type of service, where, the
// technician, and its product lines (child "ChamadoTecProd") with the parts
// and services of each (child "ChamadoTecItem"), some of them billed later.
class TChamadoTec : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        PK_ChamadoTec = 1,
        FK_CliFor,
        FK_TiposOS,
        LocalServico,
        DataAbertura,
        HoraAbertura,
        DataFechamento,
        HoraFechamento,
        Observacao,
        FK_Empresas,
        Grupo,
        FK_Tecnico,
        Solicitante,
        FK_Questionario,
        FK_CondPagto,
        Fk_Transp,
        FK_ContatoClifor,
        SeuPedido,
        FK_Usuario,
        FK_ChamadoStatus,
        Cancelado,
    };

    Q_INVOKABLE explicit TChamadoTec(QObject* owner = nullptr);
    ~TChamadoTec() override;

    TChamadoTecProd* GetProdutos() const;
    TCliForGeneric* GetCliFor();
    TTiposOs* GetTiposOs();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    // The client changed: its payment condition, and its contact when it has
    // exactly one.
    virtual void CliForChange();

private:
    TCliForGeneric* m_cliFor = nullptr;
    TTiposOs* m_tiposOs = nullptr;
};

// A product line of a call.
class TChamadoTecProd : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        PK_ChamadoTecProd = 1,
        FK_ChamadoTec,
        FK_GrupoLoteRegistro,
        DescricaoDefeito,
    };

    Q_INVOKABLE explicit TChamadoTecProd(QObject* owner = nullptr);
    ~TChamadoTecProd() override;

    TChamadoTecItem* GetItens() const;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// A part or service of a product line. An item to bill needs its note
// operation, fiscal formula, fiscal classification and physical operation.
class TChamadoTecItem : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        PK_ChamadoTecItem = 1,
        FK_ChamadoTecProd,
        FK_Produto,
        Quantidade,
        TotalItem,
        FK_UnidadeFisica,
        FK_LocalEstoque,
        PrUnitarioReal,
        PrecoUnitario,
        Fk_ClasFiscal,
        Faturar,
        fk_operNota,
        fk_macro,
        Fk_OperFisica,
        Fk_TipoDefeito,
    };

    Q_INVOKABLE explicit TChamadoTecItem(QObject* owner = nullptr);
    ~TChamadoTecItem() override;

    TProduto* GetProduto();
    TFormulaFiscal* GetFormulaFiscal();

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    bool Validate() override;
    // The product changed: its fiscal classification and its sales unit.
    virtual void ProdutoChange();
    // The formula changed: its physical operation.
    virtual void MacroChange();

private:
    // An item to bill stops, after a message, at the first fiscal datum missing.
    void ValidaFaturamento();

    TProduto* m_produto = nullptr;
    TFormulaFiscal* m_formula = nullptr;
};

// A type of service order, with its price table and warranty check mark.
class TTiposOs : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_tiposos = 1,
        descricao,
        Fk_TabPreco,
        ValidaGarantia,
    };

    Q_INVOKABLE explicit TTiposOs(QObject* owner = nullptr);
    ~TTiposOs() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    bool Validate() override;
};

class TTiposOsDAO final {
public:
    TTiposOsDAO() = delete;
    // The search of the types.
    static QString SQLConsulta();
};
