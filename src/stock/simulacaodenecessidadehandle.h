#pragma once

#include "kxvalues.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

class TKxDataSet;
class TProduto;

// What a quantity of a product needs, down to the leaves of its structure:
// each line's need, valued at the company's latest average cost, netted
// against the free balance of the chosen stock places, the rest to buy in the
// component's purchase unit, and the value of every sub-tree. Nothing is
// written; the result is an in-memory data set the handle keeps until the
// next explosion.
//
// Each product, unit, cost, balance, address and list of components or
// equivalents is read once per explosion, however often it appears in the
// tree: the structure, the products' columns, the free balances and the
// addresses of the whole tree come in a few statements, level by level; the
// average cost is asked of TEstoque one product at a time.
class TSimulacaoDeNecessidadeHandle final {
public:
    TSimulacaoDeNecessidadeHandle();
    ~TSimulacaoDeNecessidadeHandle();
    TSimulacaoDeNecessidadeHandle(const TSimulacaoDeNecessidadeHandle&) = delete;
    TSimulacaoDeNecessidadeHandle& operator=(const TSimulacaoDeNecessidadeHandle&) = delete;

    // Empties and refills the result (owned by the handle). A structure that
    // contains a product already on the path from the top is refused with a
    // "-" message naming it, and the result is left empty.
    TKxDataSet* ExplodeProduto(const QString& produto, const TKxDecimal& quantidade, const QStringList& locais,
                               bool mostraEquivalentes);
    // The form the wizard calls: the integer is not used.
    TKxDataSet* ExplodeProduto(const QString& produto, int ignorado, const TKxDecimal& quantidade,
                               const QStringList& locais, bool mostraEquivalentes);

    TKxDataSet* Resultado() const { return m_resultado.get(); }

    // The session company's stock places, "Código" and "Descrição", opened; the caller owns it.
    static std::unique_ptr<TKxDataSet> GetLocaisEstoque();

    QString GetDescricaoProduto(const QString& produto);
    // Kind "E" the stock unit, any other the purchase unit.
    QString GetUnidadeProduto(const QString& produto, const QString& tipo);
    // Free balance summed over the places (keys as text); 0 for no place.
    TKxDecimal GetSaldoLocais(const QString& produto, const QStringList& locais);
    // The shelf address at the first place; empty when none.
    QString GetEnderecoFisico(const QString& produto, const QStringList& locais);
    // One red line per equivalent of the component, under the component's number.
    void AdicionaEquivalentes(const QString& componente, int seq, const QStringList& locais);

    // Field names of the result, in their order.
    static QStringList Campos();

private:
    struct TDadosProduto {
        QString Descricao;
        QString UnidadeCompra;
        QString UnidadeEstoque;
    };
    struct TComponente {
        QString Produto;
        TKxDecimal Quantidade;
    };

    const TDadosProduto& Dados(const QString& produto);
    TKxDecimal Fator(const QString& unidade);
    TKxDecimal CustoMedio(const QString& produto);
    const QVector<TComponente>& Componentes(const QString& produto);
    void LimpaLeituras();
    // The structure's rows and the shelf addresses of every product in it, in a few statements.
    void PreCarrega(const QString& raiz, const QStringList& locais);

    TKxDecimal ExplodeNivel(const QString& pai, const TKxDecimal& quantidadePai, const QStringList& locais,
                            bool mostraEquivalentes, QStringList& caminho);
    // Answers the line's value (average cost x quantity).
    TKxDecimal AdicionaLinha(int seq, const QString& produto, const TKxDecimal& quantidade, const QStringList& locais,
                       const TKxDecimal& totalNivel, bool comCompra);

    std::unique_ptr<TKxDataSet> m_resultado;
    std::unique_ptr<TProduto> m_produto;
    int m_nivel = 0;
    int m_linha = 0;
    int m_empresa = 0;

    QHash<QString, TDadosProduto> m_dados;
    QHash<QString, TKxDecimal> m_fatores;
    QHash<QString, TKxDecimal> m_custos;
    QHash<QString, QVector<TComponente>> m_componentes;
    QHash<QString, QStringList> m_equivalentes;
    // Balances and addresses hang on the places, so they are kept for one list only.
    QStringList m_locaisLidos;
    QHash<QString, TKxDecimal> m_saldos;
    QHash<QString, QString> m_enderecos;
};
