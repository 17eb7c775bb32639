#pragma once

#include <QString>
#include <QVector>

#include <memory>

class TKxDataSet;

// The registers (serials, licences) of a product's lots tied to one contract
// item: the free registers, the item's own, and the tie, untie and new
// register, each a whole transaction. A register is tied in its own lot,
// whichever lot the others came from.
class TContratoItemProdutoLoteRegistroHandle final {
public:
    TContratoItemProdutoLoteRegistroHandle();
    ~TContratoItemProdutoLoteRegistroHandle();

    // The product's registers of that status (the free ones are status 1).
    void AbreDisponiveis(const QString& produto, int status);
    // The product's registers tied to this item of a contract of the client,
    // with the link key PK_CONTRATOITEMPRODLTREGISTRO.
    void AbreSelecionados(const QString& produto, qint64 cliente, qint64 item);
    TKxDataSet* Disponiveis() const { return m_disponiveis.get(); }
    TKxDataSet* Selecionados() const { return m_selecionados.get(); }

    // Each register gets its link to the item and status 2 in its own lot.
    void VinculaRegistros(const QVector<qint64>& registros, qint64 item);
    // Each link is deleted and its register goes back to status 1.
    void DesvinculaRegistros(const QVector<qint64>& vinculos);

    enum class TInclusao { Incluido, Vazio, Existente };
    // A new register (status 1) in the lot of the product, tied to the item;
    // an empty number creates nothing, nor one the lot has already (upper case).
    TInclusao IncluiRegistro(const QString& produto, qint64 lote, const QString& registro, const QString& descricao,
                             qint64 item);

    static const QString MsgRegistroExiste;

private:
    std::unique_ptr<TKxDataSet> m_disponiveis;
    std::unique_ptr<TKxDataSet> m_selecionados;
};
