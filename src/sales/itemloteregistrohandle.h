#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>

class TKxConnection;
class TKxDataSet;
class TKxDataSource;

// Links and unlinks the registrations (serial numbers, asset tags) an order
// or note item carries and moves their status. The registrations come from
// product lots, or from lot groups of the product group when the installation
// keeps them by group ("RegistroPorGrupo" = "1").
class TItemLoteRegistroHandle final {
public:
    // Document types of the order or note.
    static inline const QString TipoPedidoSaida = QStringLiteral("2");
    static inline const QString TipoNotaEntrada = QStringLiteral("3");
    static inline const QString TipoNotaSaida = QStringLiteral("4");

    // The kind ("P" order, "N" note) follows the document type the caller gives.
    explicit TItemLoteRegistroHandle(const QString& tipoDocumento);
    ~TItemLoteRegistroHandle();
    TItemLoteRegistroHandle(const TItemLoteRegistroHandle&) = delete;
    TItemLoteRegistroHandle& operator=(const TItemLoteRegistroHandle&) = delete;

    static bool RegistroPorGrupo();
    QString Tipo() const { return m_tipo; }
    QString TipoDocumento() const { return m_tipoDocumento; }

    void CarregaRegistrosItem(qint64 item, qint64 cliFor, qint64 documento);
    void CarregaRegistrosDisponiveis(const QString& produto, int grupoProduto, int status);
    void SetDataSourceItem(TKxDataSource* ds);
    void SetDataSourceDisponivel(TKxDataSource* ds);
    TKxDataSet* RegistrosItem() const { return m_item.get(); }
    TKxDataSet* RegistrosDisponiveis() const { return m_disponiveis.get(); }

    // The registration key of the current row of each list.
    QString ChaveDisponivel() const;
    QString ChaveItem() const;
    void MarcaInclusao(const QString& chave, bool marcado);
    void MarcaExclusao(const QString& chave, bool marcado);
    bool Incluido(const QString& chave) const { return m_inclusao.contains(chave); }
    bool Excluido(const QString& chave) const { return m_exclusao.contains(chave); }
    int QtdeInclusao() const { return int(m_inclusao.size()); }
    int QtdeExclusao() const { return int(m_exclusao.size()); }

    QVariant CampoDisponivel(const QString& campo) const;
    QVariant CampoItem(const QString& campo) const;

    // Each writes in the caller's transaction on the connection.
    void GravaRegistrosLote(qint64 item, TKxConnection* conexao);
    void ExcluiRegistrosLote(TKxConnection* conexao);
    void GravaRegistrosGrupo(qint64 item, TKxConnection* conexao);
    void ExcluiRegistrosGrupo(TKxConnection* conexao);
    // Inclusions then exclusions of the mode in one transaction; rolled back
    // whole on any failure, which is then raised.
    void Grava(qint64 item);

    static void BaixaRegistroLote(qint64 registro, TKxConnection* conexao);
    static void LiberaRegistroLote(qint64 registro, TKxConnection* conexao);
    static void BaixaRegistroGrupo(qint64 registro, const QDate& dataGarantia, TKxConnection* conexao);
    static void LiberaRegistroGrupo(qint64 registro, TKxConnection* conexao);

private:
    bool TipoTratado() const;

    QString m_tipoDocumento;
    QString m_tipo;
    QSet<QString> m_inclusao;
    QSet<QString> m_exclusao;
    std::unique_ptr<TKxDataSet> m_item;
    std::unique_ptr<TKxDataSet> m_disponiveis;
};
