#pragma once

#include "sqlcomando.h"

#include <QString>
#include <QStringList>

// A label model, kept in the configuration table under "ETQ_CONFIG_" + name.
// A thermal model (paper "TERMICA (zebra)") also carries its layout text and
// the port its printer is on; any other model has both empty.
class TEtiqueta {
public:
    static const QString Prefixo;        // "ETQ_CONFIG_"
    static const QString PapelTermico;   // "TERMICA (zebra)"

    // Loads the model; false (everything empty) when no such model is stored.
    bool Carrega(const QString& nome);
    bool Termica() const { return TamanhoPapel == PapelTermico; }

    QString Nome;
    QString TamanhoPapel;
    QString LayoutZebra;
    QString PortaImpressora;
};

class TEtiquetaDAO {
public:
    // The stored model names, without the prefix, in order.
    static QStringList Modelos();
    // The items of the sales order with that number: numero, descricaored,
    // codigobarra, nome (client), quantidade.
    static TSqlComando SqlItensPedido(const QString& numero);
    // The products from one code to another: pk_produto, descricaored, codigobarra.
    static TSqlComando SqlProdutosFaixa(const QString& de, const QString& ate);
    // The sales orders a label search lists: pk_pedidonota, numero, client name.
    static QString SqlPedidos();
};
