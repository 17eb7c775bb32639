#pragma once

#include "sqlcomando.h"

#include <QString>
#include <QStringList>

#include <memory>

class TConfig;
class TKxDataSet;

// A label model, kept in the configuration table under "ETQ_CONFIG_" + name:
// the paper, its margins, the label height, labels and columns per page, the
// gap between columns, the fill order and the font; lengths in centimetres.
// A thermal model (paper "TERMICA (zebra)") also carries its layout text and
// the port its printer is on; any other model reads both back empty.
class TEtiqueta {
public:
    static const QString Prefixo;        // "ETQ_CONFIG_"
    static const QString PapelTermico;   // "TERMICA (zebra)"

    // The key is "ETQ_CONFIG_" + the model's name; every field at its default.
    explicit TEtiqueta(const QString& chave = QString());
    virtual ~TEtiqueta();

    // The thermal printing's lenient read: the paper and, for a thermal
    // model, its layout and port; false (everything empty) when no such model
    // is stored.
    bool Carrega(const QString& nome);
    bool Termica() const { return TamanhoPapel == PapelTermico; }

    // Reads every parameter; a missing one is refused by name.
    void Load();
    // Writes all seventeen parameters and saves the row (inserted or updated).
    void Save();
    // The file's model stored under this key (an existing one is overwritten);
    // a file lacking a parameter stores nothing.
    void ImportFromFile(const QString& arquivo);
    // The stored model, proved whole, written to the file.
    void ExportToFile(const QString& arquivo);
    void ReadParams(TConfig& config);
    void WriteParams(TConfig& config) const;

    QString Chave;
    QString Nome;
    double AlturaEtiqueta = 2.54;
    int NumeroEtiquetaPagina = 30;
    int NumeroColunaPagina = 3;
    double LarguraEntreColunas = 0.31;
    double MargemSuperior = 1.27;
    double MargemInferior = 1.27;
    double MargemEsquerda = 0.48;
    double MargemDireita = 0.48;
    double LarguraPagina = 0;
    double AlturaPagina = 0;
    QString TamanhoPapel = QStringLiteral("PERSONALIZADO");
    QString OrientacaoPapel = QStringLiteral("RETRATO");
    QString OrdemDeImpressao = QStringLiteral("CL");
    QString fonteEtiqueta = QStringLiteral("MS Sans Serif");
    int tamanhoFonteEtiqueta = 8;
    QString LayoutZebra;
    QString PortaImpressora;
};

class TEtiquetaDAO {
public:
    // The stored configurations whose key starts with the prefix: NOME (the
    // key without the prefix) and PK_CONFIG. The caller owns the data set.
    static std::unique_ptr<TKxDataSet> ListConfigs(const QString& prefixo);
    // Removes the stored configuration of the key, at once.
    static void DeleteConfig(const QString& chave);
    // The stored model names, without the prefix, in order.
    static QStringList Modelos();
    // The items of the sales order with that number: numero, descricaored,
    // codigobarra, nome (client), quantidade.
    static TSqlComando SqlItensPedido(const QString& numero);
    // The products from one code to another: pk_produto, descricaored, codigobarra.
    static TSqlComando SqlProdutosFaixa(const QString& de, const QString& ate);
    // The sales orders a label search lists: pk_pedidonota, numero, client name.
    static QString SqlPedidos();
    // The supplier and product group look-ups of the product labels.
    static QString SqlFornecedores();
    static QString SqlGruposProduto();
};

// The one door the label screens use for the model list and its removal.
class TEtiquetaFacade {
public:
    static std::unique_ptr<TKxDataSet> ListConfigs(const QString& prefixo);
    static void DeleteConfig(const QString& chave);
};
