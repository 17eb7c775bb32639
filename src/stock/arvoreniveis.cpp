/*
 * Builds the level tree of a product's structure. Monta puts the product itself at level 0 with
 * state 1, then Desce walks the components depth first through one TLeitor. TLeitor caches each
 * product's component rows, short description and inactive-place check, so a product met on
 * several branches is read only once per call. The products on the path from the root are kept in
 * caminho, so a component already on it is reported and skipped instead of recursed into.
 */
#include "arvoreniveis.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "movestoquedao.h"
#include "kxsql.h"

#include <QHash>

namespace arvoreniveis {

// One component row: the child code, trimmed, with Ativo false only when PRODATIVO reads "0".
struct TComponente {
    QString Produto;
    bool Ativo = true;
};

// Each product's components, its description and its inactive places are read once per walk.
class TLeitor {
public:
    QVector<TComponente> Componentes(const QString& produto)
    {
        auto it = m_componentes.find(produto);
        if (it != m_componentes.end())
            return it.value();
        // The list is cached even when empty, so a product without components is not queried
        // again.
        QVector<TComponente> lista;
        const auto query = TMovEstoqueDAO::ArvoreProduto(produto);
        for (query->First(); !query->Eof(); query->Next())
            lista.push_back({query->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString().trimmed(),
                             query->FieldByName(QStringLiteral("PRODATIVO"))->AsString().trimmed() != QLatin1String("0")});
        m_componentes.insert(produto, lista);
        return lista;
    }
    QString Descricao(const QString& produto)
    {
        auto it = m_descricoes.find(produto);
        if (it == m_descricoes.end()) {
            const QVector<kxsql::TRow> linhas = kxsql::Select(
                TKxConnection::GetDefault(), QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                {{QStringLiteral("P"), produto}});
            // A product with no FATPRODUTO row caches an empty description, so its text reads
            // "code - ".
            it = m_descricoes.insert(produto, linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().value(0)).trimmed());
        }
        return it.value();
    }
    bool TemLocalInativo(const QString& produto)
    {
        auto it = m_inativos.find(produto);
        if (it == m_inativos.end()) {
            const TSqlComando comando = TMovEstoqueDAO::SQLLocaisInativosProduto(produto);
            // True when the inactive-places query returns any row at all.
            it = m_inativos.insert(produto,
                                   !kxsql::Select(TKxConnection::GetDefault(), comando.Sql, comando.Params).isEmpty());
        }
        return it.value();
    }

private:
    QHash<QString, QVector<TComponente>> m_componentes;
    QHash<QString, QString> m_descricoes;
    QHash<QString, bool> m_inativos;
};

void Desce(TLeitor& leitor, const QString& produto, int nivel, QStringList& caminho, int niveisMostrados,
           QVector<TArvoreNivelNo>& nos, QStringList* avisos)
{
    for (const TComponente& componente : leitor.Componentes(produto)) {
        // Only the current path is checked, not every product seen: a component shared by two
        // branches appears under both, while A→B→A is cut at the second A.
        if (caminho.contains(componente.Produto)) {
            if (avisos)
                *avisos << QStringLiteral("-O componente ") + componente.Produto
                               + QStringLiteral(" já está no caminho da estrutura de ") + caminho.first()
                               + QStringLiteral(": a estrutura tem um ciclo e o ramo foi cortado.");
            continue;
        }
        // Listing stops past niveisMostrados, but the recursion below goes on, so deeper rows are
        // still read and deeper cycles still reported. With the default 10, levels 1 to 9 get a
        // state, level 10 is listed with state 0, and level 11 and below are not listed.
        if (nivel <= niveisMostrados) {
            TArvoreNivelNo no;
            no.Nivel = nivel;
            no.Produto = componente.Produto;
            no.Texto = componente.Produto + QStringLiteral(" - ") + leitor.Descricao(componente.Produto);
            // State 3 (inactive) wins over 4 (an inactive place); the place query runs only for
            // active components.
            if (nivel < niveisMostrados)
                no.Estado = !componente.Ativo ? 3 : (leitor.TemLocalInativo(componente.Produto) ? 4 : 2);
            nos.push_back(no);
        }
        // Pushing before the call and popping after keeps caminho equal to the path from the root
        // to the product being expanded.
        caminho.push_back(componente.Produto);
        Desce(leitor, componente.Produto, nivel + 1, caminho, niveisMostrados, nos, avisos);
        caminho.pop_back();
    }
}

}  // namespace arvoreniveis

QVector<TArvoreNivelNo> TArvoreNiveis::Monta(const QString& produto, QStringList* avisos, int niveisMostrados)
{
    arvoreniveis::TLeitor leitor;
    const QString raiz = produto.trimmed();
    QVector<TArvoreNivelNo> nos;
    // The root is listed even when it has no components or no description.
    nos.push_back({0, raiz, raiz + QStringLiteral(" - ") + leitor.Descricao(raiz), 1});
    QStringList caminho{raiz};
    arvoreniveis::Desce(leitor, raiz, 1, caminho, niveisMostrados, nos, avisos);
    return nos;
}
