#pragma once

#include "business.h"
#include "sqlcomando.h"

// What the note import gives a product of the company that the supplier's
// file does not carry: its CFOP, physical operation and cost centre
// (FATPRODUTOIMPORT). A new row belongs to the session company.
class TProdutoImport : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        pk_ProdutoImport = 1,
        fk_empresa,
        fk_produto,
        fk_cfop,
        fk_operfisica,
        fk_centrocusto,
    };

    Q_INVOKABLE explicit TProdutoImport(QObject* owner = nullptr);
    ~TProdutoImport() override;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
};

// The search list of the mapping screen: every row, of every company.
class TProdutoImportDAO final {
public:
    TProdutoImportDAO() = delete;
    static TSqlComando SqlPesquisa();
};

class TProdutoImportFacade final {
public:
    TProdutoImportFacade() = delete;
    static TSqlComando SqlPesquisa() { return TProdutoImportDAO::SqlPesquisa(); }
};
