#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The code tables and rules of a layout definition, parsed from its free text:
//
//   // comment
//   #TITULO_MOVTO_TIPO
//   01 = Crédito em conta @MOVTO_INCLUSAO
//   02 = Débito @MOVTO_INCLUSAO,@OUTRA
//   #COPIA = #TITULO_MOVTO_TIPO
//
// Each table keeps entries "COD_<code>=<description>"; an alias line shares the
// code list of the table it names. Each rule keeps "<@RULE>=<tables>|<codes>",
// both lists comma-separated. Table names are names of layout columns: a rule
// ties the values of those columns to its codes.
class TKxCodeTables {
public:
    TKxCodeTables() = default;
    TKxCodeTables(const TKxCodeTables&) = delete;
    TKxCodeTables& operator=(const TKxCodeTables&) = delete;

    void Carrega(const QString& texto);
    void Limpa();

    // Table names, in the order they were opened.
    QStringList NomesTabelas() const;
    // Entries "COD_<code>=<description>" of a table; empty for an unknown one.
    QStringList EntradasTabela(const QString& tabela) const;
    // Rule entries "<@RULE>=<tables>|<codes>".
    const QStringList& Regras() const { return m_regras; }
    // The value of a rule entry ("<tables>|<codes>"); empty when unknown.
    QString ValorRegra(const QString& regra) const;

    QString DescricaoCodigo(const QString& tabela, const QString& codigo) const;
    bool ExisteTabela(const QString& tabela) const;
    // "code - description" lines joined by CR LF, no line break at the end.
    QString ItensTabela(const QString& tabela) const;
    // The codes alone, one per line (CR LF), in the same order.
    QString ChavesTabela(const QString& tabela) const;
    bool CodigoNaRegra(const QString& regra, const QString& valor) const;

private:
    struct TTabela {
        QString Nome;
        std::shared_ptr<QStringList> Entradas;  // shared by aliases
    };

    const TTabela* Tabela(const QString& nome) const;
    int IndexOfRegra(const QString& regra) const;
    void AdicionaRegra(const QString& regra, const QString& tabela, const QString& codigo);

    std::vector<TTabela> m_tabelas;
    QStringList m_regras;
};
