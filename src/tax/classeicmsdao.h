#pragma once

#include <QString>

// The statements of the ICMS class register and of its list file. Class
// functions only; a key reaches SQL as a bound parameter.
class TClasseICMSDAO final {
public:
    TClasseICMSDAO() = delete;

    // The search list of the register screen.
    static QString GetSelectPesquisa();
    // The one-row statements the screen's data sets use (":PK_CLASSEICMS").
    static QString GetSelectClasse();
    static QString GetSelectAliquotas();
    static QString GetSelectOrigDest();
    // Every row of each table, as the list file keeps them.
    static QString GetSelectTodasClasses();
    static QString GetSelectTodasAliquotas();
    static QString GetSelectTodasOrigDest();
    // The same columns and no rows: the targets of a load.
    static QString GetSelectClasseVazia();
    static QString GetSelectAliquotaVazia();
    static QString GetSelectOrigDestVazia();

    // Whether a product points to the class (":PK_CLASSEICMS").
    static QString GetSelectUsoEmProduto();
    static bool UsadaEmProduto(int classe);
};
