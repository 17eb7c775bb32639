#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class TConfig;
class TKxDataSet;

// Where the layout editor placed one field: top, left and, for a bar code,
// its bar width and height, in the editor's pixels as stored.
struct TRetPosicaoLayOut {
    QString Campo;
    QString Linha;
    QString Coluna;
    QString Largura;
    QString Altura;
};

// What a label shows: the kind of party or products it is for, the model it
// prints on, the fields in print order (column names, a compound field
// joining names with "+"), a caption per field, the positions drawn in the
// layout editor and the bar-code symbology. Kept in the configuration table
// under "EQT_DATA_" + type code + name + "(" + type + ")".
class TEtiquetaData {
public:
    static const QString Prefixo;  // "EQT_DATA_"

    struct TLegenda {
        QString campo;  // the field's display name
        QString label;  // its caption
    };

    explicit TEtiquetaData(const QString& chave = QString());
    virtual ~TEtiquetaData();

    // The key of a configuration of that name and label type.
    static QString Chave(const QString& nome, const QString& tipo);
    // "01" for the person types, "02" for products; empty for any other.
    static QString TypeCode(const QString& tipo);

    void Load();
    void Save();
    void ImportFromFile(const QString& arquivo);
    void ExportToFile(const QString& arquivo);

    // The two vocabularies of the label type, as comma lists.
    QString DisplayNames() const;
    QString ColumnNames() const;
    // Each entry (compound ones part by part) from column names to display
    // names (paraExibicao) or back; a name outside the vocabulary is refused by name.
    QString TranslateFields(const QString& lista, bool paraExibicao) const;
    void SetColunas(const QString& exibicao);
    QString GetColunasDisplay() const;
    // The display names of the fields Colunas does not use, in vocabulary order.
    QStringList AvailableFields() const;
    // The printed column names: Colunas without its "+".
    QString PrintFields() const;
    QString PrintLayout() const;
    // Refuses a Colunas entry (or part of one) outside the type's vocabulary.
    void ValidaColunas() const;
    // Moves entries between the editor's two lists: all (from the last to the
    // first) or the given rows (in order). An address or bar-code entry stays
    // when the target already holds exactly one of its kind; a compound entry
    // arrives split into its parts.
    static void MoveFields(QStringList& origem, QStringList& destino, bool todos, QList<int> selecionados = {});

    // The position of a field in a positions text; a field without an entry
    // leaves the record as it was.
    static void FindLayoutPosition(const QString& posicoes, const QString& campo, TRetPosicaoLayOut& retorno);
    // "campo@label" entries in the comma-list convention, and back.
    QString CaptionsToText() const;
    void CaptionsFromText(const QString& texto);

    // Comma lists whose entries holding a blank, a comma or a double quote
    // are enclosed in double quotes.
    static QString JuntaLista(const QStringList& itens);
    static QStringList SeparaLista(const QString& texto);

    QString ChaveConfig;
    QString TipoEtiqueta;
    QString ModeloEtiqueta;
    QString Colunas;
    QVector<TLegenda> Legendas;
    QString PosicaoLayOut;
    QString TipoCodigoBarra;

private:
    void ReadParams(TConfig& config);
    void WriteParams(TConfig& config) const;
    QStringList Vocabulario(bool exibicao) const;
};

class TEtiquetaDataDAO {
public:
    // NOME (the name with its type) and PK_CONFIG of the configurations whose
    // key starts with the prefix; `pulaTipo` skips the two-digit type code.
    static std::unique_ptr<TKxDataSet> ListConfigs(const QString& prefixo, bool pulaTipo);
    static void DeleteConfig(const QString& chave);

    // The label queries. Each starts with the print mark SELECIONADO and one
    // column per entry of the configuration's Colunas, named after it; an
    // entry outside the type's vocabulary is refused. Every value is bound.
    // `situacao` and `tipoPessoa` "T" mean any; order keys outside their list are refused.
    static TSqlComando SqlCliFor(int chaveIni, int chaveFim, const QString& ordem, const QString& chaveConfig,
                                 const QString& situacao, const QString& tipoPessoa);
    // Both codes empty: no code condition.
    static TSqlComando SqlProdutos(const QString& codigoIni, const QString& codigoFim, const QString& ordem,
                                   const QString& chaveConfig, const QString& situacao, const QString& tipo,
                                   int fornecedor, int grupo, const QString& enderecoIni,
                                   const QString& enderecoFim);
    static TSqlComando SqlProdutosNota(int nota, const QString& ordem, const QString& chaveConfig);
    // Billed outgoing notes of a company: one label per client, per note, or
    // per note of contract pre-billing. A last number that is no integer
    // above 0 adds no number filter; an invalid final date no date filter.
    static TSqlComando SqlCliForFaturamento(const QString& numeroIni, const QString& numeroFim, int empresa,
                                            const QDate& dataIni, const QDate& dataFim, const QString& chaveConfig);
    static TSqlComando SqlNotasFaturamento(const QString& numeroIni, const QString& numeroFim, int empresa,
                                           const QDate& dataIni, const QDate& dataFim, const QString& chaveConfig);
    static TSqlComando SqlNotasContrato(const QString& numeroIni, const QString& numeroFim, int empresa,
                                        const QDate& dataIni, const QDate& dataFim, const QString& chaveConfig);

    // The expression of a column name (upper case); empty for none.
    static QString ExprCliFor(const QString& nome);
    static QString ExprProduto(const QString& nome);
    static QString SelectCliFor(const TEtiquetaData& dados);
    static QString SelectProdutos(const TEtiquetaData& dados);
    static QString WhereEnderecos(const TEtiquetaData& dados);
    static QString OrderCliFor(const QString& ordem);
};

// The one door the label screens use for the data configurations.
class TEtiquetaDataFacade {
public:
    static std::unique_ptr<TKxDataSet> ListConfigs(const QString& prefixo, bool pulaTipo);
    static void DeleteConfig(const QString& chave);
};
