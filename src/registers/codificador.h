#pragma once

#include "business.h"
#include "sqlcomando.h"

#include <QString>

class TKxConnection;

// The codifier tables from which product codes are composed: origin, type,
// brand and item, each numbering its codes from 1, all in one table
// (FatProdutoCodificador). A generated product code is the origin, type and
// brand in two digits each, the item in five and a running number of four
// digits per prefix; the class also answers the parts of that composition.
class TCodificador : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        pk_ProdutoCodificador = 1,
        TIPO,
        CODIGO,
        DESCRICAO,
    };

    // The codifier tables (the column TIPO).
    enum TTabela : int { Origem = 0, Tipo = 1, Marca = 2, Item = 3 };

    Q_INVOKABLE explicit TCodificador(QObject* owner = nullptr);
    ~TCodificador() override;

    // Positions a table's code takes in a product code: 2, or 5 for the item.
    static int Largura(int tabela);
    // The widest code a table may hold: 99, or 99999 for the item.
    static int CodigoMaximo(int tabela);
    // The next code of a table: its greatest plus one, 1 for an empty table.
    static int ProximoCodigo(TKxConnection* connection, int tabela);
    // A code as the generator shows it: read as an integer (0 when it is not a
    // number), with the table's width in leading zeros.
    static QString FormataParte(int tabela, const QString& codigo);
    // The next product code of a prefix (the four parts as shown): the prefix
    // and the greatest running number of the product keys made of the prefix
    // and four digits, plus one ("0001" for the first). Keys with anything
    // else after the prefix are not counted. Refused ("-" message) when the
    // prefix is not eleven digits or its numbers are used up (9999).
    static QString GeraCodigo(TKxConnection* connection, const QString& prefixo);

    // The search list of the codifier register.
    static TSqlComando SqlPesquisa();
    // The generator's search of one table; the code comes back under `parte`.
    static TSqlComando SqlParte(int tabela, const QString& parte);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};
